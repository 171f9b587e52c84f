/*
 * Describes record fields by name and reads and writes their values inside raw record bytes.
 * findRecord and findField search the tables from allRecords() by exact name, and resolve turns a
 * dotted path such as "a.b[2].c" into a FieldRef holding the final field and its byte offset
 * summed across nested records. The readers and writers take such a FieldRef plus an element or
 * text-slot index, check type and bounds through elementPos, and copy values with memcpy in host
 * byte order. The overloads taking a record name and path resolve first and fall back to an empty
 * FieldRef, so a bad path makes them return nullopt or false.
 */
#include "records/registry.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace tiberlan::records {

// Values outside the listed enumerators give "?".
std::string_view elemTypeName(ElemType t) {
    switch (t) {
        case ElemType::u8:
            return "u8";
        case ElemType::i8:
            return "i8";
        case ElemType::bool8:
            return "bool8";
        case ElemType::u16:
            return "u16";
        case ElemType::i16:
            return "i16";
        case ElemType::i32:
            return "i32";
        case ElemType::f32:
            return "f32";
        case ElemType::f64:
            return "f64";
        case ElemType::datetime:
            return "datetime";
        case ElemType::character:
            return "char";
        case ElemType::record:
            return "record";
    }
    return "?";
}

// A record yields 0 because its element size is not fixed by the type; resolve steps through
// record arrays with the field's elemSize instead.
std::size_t elemTypeSize(ElemType t) {
    switch (t) {
        case ElemType::u8:
        case ElemType::i8:
        case ElemType::bool8:
        case ElemType::character:
            return 1;
        case ElemType::u16:
        case ElemType::i16:
            return 2;
        case ElemType::i32:
        case ElemType::f32:
            return 4;
        case ElemType::f64:
        case ElemType::datetime:
            return 8;
        case ElemType::record:
            return 0;
    }
    return 0;
}

// Linear search; with duplicate names the first entry wins. The pointer refers into the storage
// returned by allRecords().
const RecordInfo* findRecord(std::string_view record) {
    for (const RecordInfo& r : allRecords())
        if (r.name == record) return &r;
    return nullptr;
}

const FieldInfo* findField(const RecordInfo& record, std::string_view field) {
    for (const FieldInfo& f : record.fields)
        if (f.name == field) return &f;
    return nullptr;
}

const FieldInfo* findField(std::string_view record, std::string_view field) {
    const RecordInfo* r = findRecord(record);
    return r ? findField(*r, field) : nullptr;
}

// Walks one path segment per nested record; e.g. "items[2].price" with items at offset 8 and
// elemSize 12, and price at offset 4 inside the item record, gives offset 8 + 24 + 4 = 36. An
// unknown record name or field yields nullopt.
std::optional<FieldRef> resolve(std::string_view record, std::string_view path) {
    const RecordInfo* rec = findRecord(record);
    FieldRef ref;
    // The loop ends, and nullopt is returned, when a nested recordType names no known record.
    while (rec) {
        const std::size_t dot = path.find('.');
        std::string_view seg = path.substr(0, dot);
        std::optional<std::size_t> index;
        if (const std::size_t br = seg.find('['); br != std::string_view::npos) {
            if (seg.back() != ']') return std::nullopt;
            // The text between the brackets; e.g. "items[12]" has br 5 and size 9, so substr(6, 2)
            // gives "12".
            std::string_view num = seg.substr(br + 1, seg.size() - br - 2);
            std::size_t v = 0;
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
            // Rejects an empty index, trailing characters after the digits and values too large
            // for size_t; from_chars on an unsigned type also rejects a sign.
            if (ec != std::errc() || p != num.data() + num.size() || num.empty())
                return std::nullopt;
            index = v;
            seg = seg.substr(0, br);
        }
        const FieldInfo* f = findField(*rec, seg);
        if (!f) return std::nullopt;
        ref.field = f;
        // Offsets accumulate level by level, so the final offset is relative to the start of the
        // outermost record.
        ref.offset += f->offset;
        if (index) {
            // Only arrays of records are indexed in a path; numbers take the index argument.
            if (f->type != ElemType::record || *index >= f->dims.count()) return std::nullopt;
            // Steps to the chosen element of the record array, bounded above by dims.count().
            ref.offset += static_cast<std::uint32_t>(*index * f->elemSize);
        }
        if (dot == std::string_view::npos) {
            // An unindexed record array cannot end a path; a single nested record or any
            // non-record field can.
            if (f->type == ElemType::record && !index && f->dims.rank != 0) return std::nullopt;
            return ref;
        }
        // Only records can be descended into, and an array of records must be indexed before its
        // members are named.
        if (f->type != ElemType::record || (f->dims.rank != 0 && !index)) return std::nullopt;
        rec = findRecord(f->recordType);
        path = path.substr(dot + 1);
    }
    return std::nullopt;
}

// The last dimension of a character shape is the width of one text slot; e.g. a 10 x 32 character
// shape gives 32. Non-character or rank-0 fields give 0.
std::size_t textSlotWidth(const FieldInfo& f) {
    if (f.shapeType != ElemType::character || f.shape.rank == 0) return 0;
    return f.shape.n[f.shape.rank - 1];
}

// For text, counts slots rather than characters, e.g. 320 characters of width 32 give 10 slots.
std::size_t elementCount(const FieldInfo& f) {
    if (f.shapeType == ElemType::character) {
        const std::size_t w = textSlotWidth(f);
        return w ? f.shape.count() / w : 0;
    }
    return f.shape.count();
}

namespace {

// Byte position of element `index` within `rec`, or nullopt when the element is not there.
std::optional<std::size_t> elementPos(std::size_t recSize, const FieldRef& ref, std::size_t index,
                                      std::size_t width) {
    // A width of 0, as for text without slots or a record type, makes every access fail.
    if (!ref.field || width == 0 || index >= elementCount(*ref.field)) return std::nullopt;
    const std::size_t pos = ref.offset + index * width;
    // A buffer shorter than the layout makes the access fail rather than touch bytes past its end.
    if (pos + width > recSize) return std::nullopt;
    return pos;
}

// memcpy reads values at any alignment without aliasing concerns.
template <class T>
T load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// bool8 counts as an integer, so it reads and writes any value 0..255.
bool isInteger(ElemType t) {
    switch (t) {
        case ElemType::u8:
        case ElemType::i8:
        case ElemType::bool8:
        case ElemType::u16:
        case ElemType::i16:
        case ElemType::i32:
            return true;
        default:
            return false;
    }
}

// datetime is stored as an 8-byte double and is read and written like f64.
bool isReal(ElemType t) {
    return t == ElemType::f32 || t == ElemType::f64 || t == ElemType::datetime;
}

}  // namespace

// Each type is sign- or zero-extended into int64; e.g. byte 0xFF reads as -1 for i8 and 255 for
// u8.
std::optional<std::int64_t> readInt(Bytes rec, const FieldRef& ref, std::size_t index) {
    if (!ref.field || !isInteger(ref.field->shapeType)) return std::nullopt;
    const ElemType t = ref.field->shapeType;
    const auto pos = elementPos(rec.size(), ref, index, elemTypeSize(t));
    if (!pos) return std::nullopt;
    const std::uint8_t* p = rec.data() + *pos;
    switch (t) {
        case ElemType::u8:
        case ElemType::bool8:
            return load<std::uint8_t>(p);
        case ElemType::i8:
            return load<std::int8_t>(p);
        case ElemType::u16:
            return load<std::uint16_t>(p);
        case ElemType::i16:
            return load<std::int16_t>(p);
        case ElemType::i32:
            return load<std::int32_t>(p);
        default:
            return std::nullopt;
    }
}

// Integer fields are read through readInt and widened, and f32 is widened to double.
std::optional<double> readReal(Bytes rec, const FieldRef& ref, std::size_t index) {
    if (!ref.field) return std::nullopt;
    const ElemType t = ref.field->shapeType;
    if (isInteger(t)) {
        const auto v = readInt(rec, ref, index);
        return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
    }
    if (!isReal(t)) return std::nullopt;
    const auto pos = elementPos(rec.size(), ref, index, elemTypeSize(t));
    if (!pos) return std::nullopt;
    if (t == ElemType::f32) return static_cast<double>(load<float>(rec.data() + *pos));
    return load<double>(rec.data() + *pos);
}

// The view ends at the first NUL or at the full slot width, and it points into rec's bytes, so it
// lives only as long as they do.
std::optional<std::string_view> readTextBytes(Bytes rec, const FieldRef& ref, std::size_t slot) {
    if (!ref.field || ref.field->shapeType != ElemType::character) return std::nullopt;
    const std::size_t w = textSlotWidth(*ref.field);
    const auto pos = elementPos(rec.size(), ref, slot, w);
    if (!pos) return std::nullopt;
    const char* p = reinterpret_cast<const char*>(rec.data() + *pos);
    const void* nul = std::memchr(p, 0, w);
    return std::string_view(p, nul ? static_cast<const char*>(nul) - p : w);
}

// Record fields, unknown refs and out-of-range indexes all give the default FieldValue.
FieldValue readValue(Bytes rec, const FieldRef& ref, std::size_t index) {
    if (!ref.field) return {};
    const ElemType t = ref.field->shapeType;
    if (isInteger(t)) {
        if (auto v = readInt(rec, ref, index)) return *v;
    } else if (isReal(t)) {
        if (auto v = readReal(rec, ref, index)) return *v;
    } else if (t == ElemType::character) {
        if (auto v = readTextBytes(rec, ref, index)) return *v;
    }
    return {};
}

// Values that do not fit the stored type are refused without writing anything; e.g. 300 into u8
// returns false.
bool writeInt(MutBytes rec, const FieldRef& ref, std::int64_t value, std::size_t index) {
    if (!ref.field || !isInteger(ref.field->shapeType)) return false;
    const ElemType t = ref.field->shapeType;
    const auto pos = elementPos(rec.size(), ref, index, elemTypeSize(t));
    if (!pos) return false;
    auto fits = [value](auto lo, auto hi) {
        return value >= static_cast<std::int64_t>(lo) && value <= static_cast<std::int64_t>(hi);
    };
    std::uint8_t* p = rec.data() + *pos;
    switch (t) {
        case ElemType::u8:
        case ElemType::bool8:
            if (!fits(0, 255)) return false;
            store<std::uint8_t>(p, static_cast<std::uint8_t>(value));
            return true;
        case ElemType::i8:
            if (!fits(-128, 127)) return false;
            store<std::int8_t>(p, static_cast<std::int8_t>(value));
            return true;
        case ElemType::u16:
            if (!fits(0, 65535)) return false;
            store<std::uint16_t>(p, static_cast<std::uint16_t>(value));
            return true;
        case ElemType::i16:
            if (!fits(-32768, 32767)) return false;
            store<std::int16_t>(p, static_cast<std::int16_t>(value));
            return true;
        case ElemType::i32:
            if (!fits(std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max()))
                return false;
            store<std::int32_t>(p, static_cast<std::int32_t>(value));
            return true;
        default:
            return false;
    }
}

// Unlike readReal, integer fields are refused here. f32 fields receive a narrowed float, so extra
// precision is lost.
bool writeReal(MutBytes rec, const FieldRef& ref, double value, std::size_t index) {
    if (!ref.field || !isReal(ref.field->shapeType)) return false;
    const ElemType t = ref.field->shapeType;
    const auto pos = elementPos(rec.size(), ref, index, elemTypeSize(t));
    if (!pos) return false;
    if (t == ElemType::f32)
        store<float>(rec.data() + *pos, static_cast<float>(value));
    else
        store<double>(rec.data() + *pos, value);
    return true;
}

// Text longer than the slot is cut to its width, and shorter text is padded with NULs; e.g. "abc"
// in a width-8 slot is followed by five zero bytes. Text of exactly the width has no terminator,
// and readTextBytes then returns the whole slot.
bool writeTextBytes(MutBytes rec, const FieldRef& ref, std::string_view bytes, std::size_t slot) {
    if (!ref.field || ref.field->shapeType != ElemType::character) return false;
    const std::size_t w = textSlotWidth(*ref.field);
    const auto pos = elementPos(rec.size(), ref, slot, w);
    if (!pos) return false;
    const std::size_t n = bytes.size() < w ? bytes.size() : w;
    std::memcpy(rec.data() + *pos, bytes.data(), n);
    std::memset(rec.data() + *pos + n, 0, w - n);
    return true;
}

namespace {
// The empty FieldRef has no field, so every operation on it fails.
FieldRef refOrEmpty(std::string_view record, std::string_view path) {
    return resolve(record, path).value_or(FieldRef{});
}
}  // namespace

// Each of these overloads resolves the path by name on every call.
std::optional<std::int64_t> readInt(Bytes rec, std::string_view record, std::string_view path,
                                    std::size_t index) {
    return readInt(rec, refOrEmpty(record, path), index);
}
std::optional<double> readReal(Bytes rec, std::string_view record, std::string_view path,
                               std::size_t index) {
    return readReal(rec, refOrEmpty(record, path), index);
}
std::optional<std::string_view> readTextBytes(Bytes rec, std::string_view record,
                                              std::string_view path, std::size_t slot) {
    return readTextBytes(rec, refOrEmpty(record, path), slot);
}
bool writeInt(MutBytes rec, std::string_view record, std::string_view path, std::int64_t value,
              std::size_t index) {
    return writeInt(rec, refOrEmpty(record, path), value, index);
}
bool writeReal(MutBytes rec, std::string_view record, std::string_view path, double value,
               std::size_t index) {
    return writeReal(rec, refOrEmpty(record, path), value, index);
}
bool writeTextBytes(MutBytes rec, std::string_view record, std::string_view path,
                    std::string_view bytes, std::size_t slot) {
    return writeTextBytes(rec, refOrEmpty(record, path), bytes, slot);
}

}  // namespace tiberlan::records
