// A small streaming JSON writer: correct string escaping, doubles with round-trip precision in
// a locale-free form, non-finite numbers as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tiberlan::loader {

class JsonWriter {
  public:
    explicit JsonWriter(bool pretty = true) : pretty_(pretty) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view utf8);
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(const std::string& utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(std::int64_t v);
    JsonWriter& value(int v) { return value(static_cast<std::int64_t>(v)); }
    JsonWriter& value(double v);
    JsonWriter& value(bool v);
    JsonWriter& null();

    const std::string& str() const { return out_; }

    // A JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
    static std::string quote(std::string_view utf8);

  private:
    void beforeValue(bool container = false);
    void newline();

    struct Level {
        bool object;
        bool empty = true;
        bool multiline = false;
    };
    std::string out_;
    std::vector<Level> stack_;
    bool afterKey_ = false;
    bool pretty_;
};

}  // namespace tiberlan::loader
