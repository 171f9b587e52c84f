// Field registry: the name, offset, element type and shape of every field of every record,
// for dumping records by field name and for filling same-named report variables.
// Kept apart from the layout headers so that code which only needs the layouts does not
// carry the tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tiberlan::records {

// Element type of a field. bool8 is one byte (any non-zero value is true); datetime is a
// float64 day count; character fields are 8-bit texts in the ANSI code page.
enum class ElemType : std::uint8_t {
    u8,
    i8,
    bool8,
    u16,
    i16,
    i32,
    f32,
    f64,
    datetime,
    character,
    record,
};

std::string_view elemTypeName(ElemType t);
std::size_t elemTypeSize(ElemType t);  // 0 for record

// Array dimensions, outermost first; rank 0 is a scalar.
struct Dims {
    std::uint8_t rank = 0;
    std::array<std::uint32_t, 3> n{};

    constexpr std::size_t count() const {
        std::size_t c = 1;
        for (std::uint8_t i = 0; i < rank; ++i) c *= n[i];
        return c;
    }
};

struct FieldInfo {
    std::string_view name;
    std::uint32_t offset;    // within its record
    std::uint32_t size;      // bytes of the whole field
    ElemType type;           // declared element type
    std::uint32_t elemSize;  // bytes of one declared element
    Dims dims;               // declared dimensions
    // Real shape where it differs from the declaration (two-dimensional tables declared flat,
    // temperature steps declared as bytes, slotted texts); otherwise equal to dims. For
    // character fields the last dimension is the text width of one slot.
    Dims shape;
    ElemType shapeType;           // element type of the real shape
    std::string_view recordType;  // nested record name when type == record
    std::string_view shapeNote;   // index convention, e.g. "event-major: element 10 * e + m"
};

struct RecordInfo {
    std::string_view name;
    std::uint32_t size;
    std::span<const FieldInfo> fields;
};

std::span<const RecordInfo> allRecords();
const RecordInfo* findRecord(std::string_view record);
const FieldInfo* findField(const RecordInfo& record, std::string_view field);
const FieldInfo* findField(std::string_view record, std::string_view field);

// A field located inside a record image, possibly nested: "iChrom_Ident",
// "stInformOrbixAdd15.bFlag_GasReg5", "stTabGraph[9].iNumPoints".
struct FieldRef {
    const FieldInfo* field = nullptr;
    std::uint32_t offset = 0;  // from the start of the outermost record
};
std::optional<FieldRef> resolve(std::string_view record, std::string_view path);

// Number of elements a field holds in its real shape: numbers for numeric fields, text slots
// for character fields, records for record fields.
std::size_t elementCount(const FieldInfo& f);
// Bytes of one text slot of a character field (the last dimension of its shape).
std::size_t textSlotWidth(const FieldInfo& f);

// Typed reads of element `index` (flat, in the real shape). Every read checks the index and
// that the buffer holds the whole element; a failed check gives nullopt.
using Bytes = std::span<const std::uint8_t>;
// Integer fields (u8 .. i32, bool8); nullopt for floating-point, text and record fields.
std::optional<std::int64_t> readInt(Bytes rec, const FieldRef& ref, std::size_t index = 0);
// Any numeric field, integers converted.
std::optional<double> readReal(Bytes rec, const FieldRef& ref, std::size_t index = 0);
// Raw 8-bit bytes of a text slot, up to its first NUL or its width (not decoded).
std::optional<std::string_view> readTextBytes(Bytes rec, const FieldRef& ref, std::size_t slot = 0);

// One element as a value: integer, real (floating point and date-time) or raw text bytes.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string_view>;
FieldValue readValue(Bytes rec, const FieldRef& ref, std::size_t index = 0);

// Writes for fixtures and writers: checked like the reads; false when refused. Integers are
// refused when out of the field's range; texts are truncated to the slot and zero-filled.
using MutBytes = std::span<std::uint8_t>;
bool writeInt(MutBytes rec, const FieldRef& ref, std::int64_t value, std::size_t index = 0);
bool writeReal(MutBytes rec, const FieldRef& ref, double value, std::size_t index = 0);
bool writeTextBytes(MutBytes rec, const FieldRef& ref, std::string_view bytes,
                    std::size_t slot = 0);

// Convenience forms by name; nullopt / false when the record or field is unknown.
std::optional<std::int64_t> readInt(Bytes rec, std::string_view record, std::string_view path,
                                    std::size_t index = 0);
std::optional<double> readReal(Bytes rec, std::string_view record, std::string_view path,
                               std::size_t index = 0);
std::optional<std::string_view> readTextBytes(Bytes rec, std::string_view record,
                                              std::string_view path, std::size_t slot = 0);
bool writeInt(MutBytes rec, std::string_view record, std::string_view path, std::int64_t value,
              std::size_t index = 0);
bool writeReal(MutBytes rec, std::string_view record, std::string_view path, double value,
               std::size_t index = 0);
bool writeTextBytes(MutBytes rec, std::string_view record, std::string_view path,
                    std::string_view bytes, std::size_t slot = 0);

// Byte views of a record object.
template <class T>
Bytes bytesOf(const T& r) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(&r), sizeof(T));
}
template <class T>
MutBytes mutBytesOf(T& r) {
    return MutBytes(reinterpret_cast<std::uint8_t*>(&r), sizeof(T));
}

}  // namespace tiberlan::records
