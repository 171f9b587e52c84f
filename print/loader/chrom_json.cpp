/*
 * Turns a loaded TChromModule into one JSON document. Record fields are not written by hand: their
 * layouts are looked up by name in the records registry, and each field is read from the record's
 * raw bytes at its offset. writeRecord, writeField, writeDims and writeElement recurse through
 * nested records and arrays. Counts taken from the header are clamped to what the tables hold.
 * chromToJson drives a single JsonWriter, so every begin call it makes must be matched by its end
 * call.
 */
#include "chrom_json.h"

#include "chrom_module.h"
#include "json_writer.h"
#include "records/registry.h"
#include "records/text.h"

namespace tiberlan::loader {

namespace {

namespace rec = tiberlan::records;

// Declared ahead because writeField and writeRecord call each other for record-typed fields.
void writeRecord(JsonWriter& w, rec::Bytes bytes, const rec::RecordInfo& info, std::uint32_t base);

// A character field is read as text slot i and decoded from ANSI; it becomes null when
// readTextBytes yields nothing. Other values come from readValue's variant: integers become bool
// for bool8 fields (any nonzero is true), doubles stay numbers, and any other alternative becomes
// null.
void writeElement(JsonWriter& w, rec::Bytes bytes, const rec::FieldRef& ref, std::size_t i) {
    const rec::FieldInfo& f = *ref.field;
    if (f.shapeType == rec::ElemType::character) {
        const auto text = rec::readTextBytes(bytes, ref, i);
        text ? w.value(rec::fromAnsi(*text)) : w.null();
        return;
    }
    const rec::FieldValue v = rec::readValue(bytes, ref, i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        if (f.shapeType == rec::ElemType::bool8)
            w.value(*n != 0);
        else
            w.value(*n);
    } else if (const auto* d = std::get_if<double>(&v)) {
        w.value(*d);
    } else {
        w.null();
    }
}

// Elements of dimension `dim` onwards, starting at flat index `first`, as nested arrays.
void writeDims(JsonWriter& w, rec::Bytes bytes, const rec::FieldRef& ref, const rec::Dims& dims,
               int dim, std::size_t first) {
    if (dim == dims.rank) {
        writeElement(w, bytes, ref, first);
        return;
    }
    // The layout is row-major. With n = {3,4,5}, level 0 has stride 4*5 = 20, so its i-th
    // sub-array starts at flat index i*20; level 1 has stride 5.
    std::size_t stride = 1;
    for (int k = dim + 1; k < dims.rank; ++k) stride *= dims.n[k];
    w.beginArray();
    for (std::size_t i = 0; i < dims.n[dim]; ++i)
        writeDims(w, bytes, ref, dims, dim + 1, first + i * stride);
    w.endArray();
}

void writeField(JsonWriter& w, rec::Bytes bytes, const rec::FieldInfo& f, std::uint32_t offset) {
    // An unknown record type becomes null. A scalar record becomes one object at the offset. A
    // record array becomes a flat array over dims.count(), with element i at offset + i*elemSize;
    // it is not nested by dimension.
    if (f.type == rec::ElemType::record) {
        const rec::RecordInfo* sub = rec::findRecord(f.recordType);
        if (!sub) {
            w.null();
            return;
        }
        if (f.dims.rank == 0) {
            writeRecord(w, bytes, *sub, offset);
            return;
        }
        w.beginArray();
        for (std::size_t i = 0; i < f.dims.count(); ++i)
            writeRecord(w, bytes, *sub, offset + static_cast<std::uint32_t>(i * f.elemSize));
        w.endArray();
        return;
    }
    const rec::FieldRef ref{&f, offset};
    rec::Dims dims = f.shape;
    // A text slot is one value: its width is not a dimension of the JSON array.
    if (f.shapeType == rec::ElemType::character && dims.rank > 0) --dims.rank;
    writeDims(w, bytes, ref, dims, 0, 0);
}

// `base` is where the record starts within `bytes`, so nested records add their field offsets to
// it.
void writeRecord(JsonWriter& w, rec::Bytes bytes, const rec::RecordInfo& info, std::uint32_t base) {
    w.beginObject();
    for (const rec::FieldInfo& f : info.fields) {
        w.key(f.name);
        writeField(w, bytes, f, base + f.offset);
    }
    w.endObject();
}

// A name missing from the registry gives null instead of an object, so the surrounding JSON stays
// well formed.
template <class T>
void writeNamed(JsonWriter& w, const T& record, const char* recordName) {
    const rec::RecordInfo* info = rec::findRecord(recordName);
    if (!info) {
        w.null();
        return;
    }
    writeRecord(w, rec::bytesOf(record), *info, 0);
}

// Writes the record fields of the object already begun, for records that get extra keys.
template <class T>
void writeFieldsOf(JsonWriter& w, const T& record, const char* recordName) {
    // Without a layout no keys are written, and the enclosing object keeps only the keys its
    // caller adds.
    const rec::RecordInfo* info = rec::findRecord(recordName);
    if (!info) return;
    for (const rec::FieldInfo& f : info->fields) {
        w.key(f.name);
        writeField(w, rec::bytesOf(record), f, f.offset);
    }
}

template <class Entry, class Info, class Grad, class Point>
void writeCalibrated(JsonWriter& w, const Entry& e, const Info& info, const char* infoName,
                     const char* gradName, const char* pointName) {
    w.beginObject();
    writeFieldsOf(w, info, infoName);
    w.key("GradInfo");
    writeNamed(w, e.GradInfo, gradName);
    w.key("GradPointList").beginArray();
    // The point count is clamped to [0, stored points]. For example, -1 gives 0, and 12 with 10
    // stored points gives 10.
    const std::size_t n = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int64_t>(e.GradInfo.iNum_PointAll, 0)),
        e.GradPointList.size());
    for (std::size_t i = 0; i < n; ++i) writeNamed(w, e.GradPointList[i], pointName);
    w.endArray();
    w.endObject();
}

template <class T>
void writeTable(JsonWriter& w, const std::vector<T>& table, std::int64_t n, const char* name) {
    w.beginArray();
    // The same clamp applies to table counts: negative counts write an empty array, and counts
    // larger than the vector are cut to its size.
    const auto count = std::min<std::int64_t>(std::max<std::int64_t>(n, 0),
                                              static_cast<std::int64_t>(table.size()));
    for (std::int64_t i = 0; i < count; ++i)
        writeNamed(w, table[static_cast<std::size_t>(i)], name);
    w.endArray();
}

}  // namespace

std::string chromToJson(const TChromModule& m) {
    JsonWriter w;
    const INFORM_CHROM& c = m.Chrom;
    w.beginObject();
    w.key("header");
    writeNamed(w, c, "INFORM_CHROM");

    // Signal: one array per column, the column's channel beside it.
    w.key("signal").beginObject();
    // A negative length is reported as 0 points.
    w.key("points").value(std::max<std::int64_t>(c.lChrom_Long, 0));
    w.key("columns").beginArray();
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(c.lChrom_Long, 0));
    int column = 0;
    // Signal holds only the working channels, packed in order. The column index advances only for
    // channels whose bBasWrk flag is set, and stops after bNum_BasWrk columns. With channels 1 and
    // 4 working, Signal[0] is channel 1 and Signal[1] is channel 4.
    for (int ch = 0; ch < 10 && column < c.bNum_BasWrk; ++ch) {
        if (!c.bBasWrk[ch]) continue;
        const auto& values = m.Signal[column];
        w.beginObject();
        w.key("channel").value(ch);
        w.key("values").beginArray();
        // Values stop at whichever is shorter: the header length or the stored column.
        for (std::size_t j = 0; j < points && j < values.size(); ++j)
            w.value(static_cast<std::int64_t>(values[j]));
        w.endArray();
        w.endObject();
        ++column;
    }
    w.endArray();
    w.endObject();

    w.key("method").beginObject();
    writeFieldsOf(w, m.method, "TYPE_METHOD");
    w.key("components").beginArray();
    // Components are written up to iMax_Comp, bounded to [0, kMaxComps]. Groups below are bounded
    // the same way by kMaxMethodGroups.
    for (int d = 0; d < std::min<std::int64_t>(std::max<std::int64_t>(m.method.iMax_Comp, 0),
                                               TChromModule::kMaxComps);
         ++d)
        writeCalibrated<TChromComp, TYPE_COMP, TYPE_COMP_GRAD, TYPE_COMP_POINT>(
            w, m.methCOMPS[d], m.methCOMPS[d].CompInfo, "TYPE_COMP", "TYPE_COMP_GRAD",
            "TYPE_COMP_POINT");
    w.endArray();
    w.key("groups").beginArray();
    for (int e = 0; e < std::min<std::int64_t>(std::max<std::int64_t>(m.method.iMax_Group, 0),
                                               TChromModule::kMaxMethodGroups);
         ++e)
        writeCalibrated<TChromGroup, TYPE_GROUP, TYPE_GROUP_GRAD, TYPE_GROUP_POINT>(
            w, m.methGROUPS[e], m.methGROUPS[e].GroupInfo, "TYPE_GROUP", "TYPE_GROUP_GRAD",
            "TYPE_GROUP_POINT");
    w.endArray();
    w.endObject();

    w.key("calcInfo").value(rec::fromAnsi(m.CalcInfo));

    w.key("peaks").beginArray();
    // ChromPeak is stored channel after channel, so each channel's slice starts where the previous
    // one ended. With 3 peaks on channel 0 and 2 on channel 1, channel 1 takes indexes 3 and 4.
    // Indexes at or past kMaxPeaks are skipped.
    std::int64_t offset = 0;
    for (int ch = 0; ch < 10; ++ch) {
        const int n = m.GetPeakOnChannel(ch);
        w.beginArray();
        for (std::int64_t i = offset; i < offset + n && i < TChromModule::kMaxPeaks; ++i)
            writeNamed(w, m.ChromPeak[static_cast<std::size_t>(i)], "INFORM_PEAK");
        w.endArray();
        offset += n;
    }
    w.endArray();

    // iChrom_Ident and iChrom_Group act as last indexes, hence +1 to make a count. Statistics use
    // the ident count only when bOut_Static is set; otherwise the array is empty.
    const std::int64_t idents = static_cast<std::int64_t>(c.iChrom_Ident) + 1;
    w.key("idents");
    writeTable(w, m.ChromIdent, idents, "INFORM_IDENT");
    w.key("groups");
    writeTable(w, m.ChromGroup, static_cast<std::int64_t>(c.iChrom_Group) + 1, "INFORM_GROUP");
    w.key("compStat");
    writeTable(w, m.ChromCompStat, c.bOut_Static ? idents : 0, "COMP_STATIC");
    w.key("journal");
    writeTable(w, m.ChromJournal, c.iNum_Journal, "INFORM_JOURNAL");

    w.key("graphs").beginArray();
    // Graphs are capped at kMaxGraphs. Each point is written as an [x, y] pair.
    for (int g = 0; g < std::min(m.AddCalcGraphCount, TChromModule::kMaxGraphs); ++g) {
        const TAB_GRAPH& d = m.AddCalcGraphData[g];
        w.beginObject();
        writeFieldsOf(w, d, "TAB_GRAPH");
        w.key("points").beginArray();
        for (const TAB_GRAPH_POINT& p : m.AddCalcGraphDataArray[g]) {
            w.beginArray().value(p.x).value(p.y).endArray();
        }
        w.endArray();
        w.endObject();
    }
    w.endArray();

    w.key("detectors").beginArray();
    // DetectorsCount is bounded by the ten-entry Detectors array.
    for (int i = 0; i < m.DetectorsCount && i < 10; ++i) {
        const TDetector& d = m.Detectors[i];
        w.beginObject();
        w.key("Name").value(d.Name);
        w.key("Main").value(d.Main);
        w.key("Work").value(d.Work);
        w.key("Offset").value(d.Offset);
        w.key("PeakCount").value(d.PeakCount);
        w.key("Visible").value(d.Visible);
        w.key("Works").value(d.Works);
        w.key("DetType").value(d.DetType);
        w.key("MaxYTick").value(d.MaxYTick);
        w.key("MinYTick").value(d.MinYTick);
        w.endObject();
    }
    w.endArray();

    w.key("names").beginObject();
    w.key("modules").beginArray();
    for (const auto& line : m.ModuleString()) w.value(line);
    w.endArray();
    w.key("detectorSet").value(m.GetMyltiDetType());
    w.key("device").value(m.GetDeviceType(false));
    w.key("methodDevice").value(m.GetDeviceType(true));
    w.key("workDetList").value(m.WorkDetList());
    std::string intStand;
    // The internal-standard name is looked up only when compIntSt indexes a component slot;
    // otherwise GetCalcType receives an empty name.
    if (m.MethodChecks.compIntSt >= 0 && m.MethodChecks.compIntSt < TChromModule::kMaxComps)
        intStand = rec::ansiText(m.methCOMPS[m.MethodChecks.compIntSt].CompInfo.szComp_Name);
    w.key("calcType").value(m.GetCalcType(intStand));
    w.endObject();

    w.key("errors").beginArray();
    // LoadErrors lines are written as they are stored.
    for (const auto& e : m.LoadErrors) w.value(e);
    w.endArray();
    w.endObject();
    return w.str();
}

}  // namespace tiberlan::loader
