// Every field of every record as the compiler lays it out, for comparison with the registry.
#pragma once

#include <cstddef>

struct LayoutRow {
    const char* record;
    const char* field;
    std::size_t offset;
    std::size_t size;
};

struct LayoutRecord {
    const char* name;
    std::size_t size;
    std::size_t fields;
};

extern const LayoutRow kLayoutRows[];
extern const std::size_t kLayoutRowCount;
extern const LayoutRecord kLayoutRecords[];
extern const std::size_t kLayoutRecordCount;
