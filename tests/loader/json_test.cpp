/*
 * Checks the JSON writer against exact output for escapes, invalid UTF-8 and special numbers,
 * checks that written doubles read back through strtod to the same value, and checks that
 * chromToJson of the full chromatogram contains every section and sample key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "chrom_json.h"
#include "fixture.h"
#include "json_writer.h"

namespace {

using tiberlan::loader::JsonWriter;

TEST(Json, EscapesAndNumbers) {
    JsonWriter w(false);
    w.beginObject();
    w.key("text").value(std::string_view("q\"b\\s/\x01\x1f\t\r\n\x7f", 12));
    // Each invalid byte, 0xC3, 0xE2 and 0x82, becomes U+FFFD; the valid '(' between them stays.
    w.key("bad").value(std::string_view("\xC3(\xE2\x82", 4));  // not UTF-8
    w.key("utf8").value("Ж€𝄞");
    w.key("nums").beginArray();
    w.value(0.1)
        .value(-1e-7)
        .value(1e300)
        .value(std::nan(""))
        .value(std::numeric_limits<double>::infinity());
    w.value(static_cast<std::int64_t>(-2147483648LL)).value(true).null();
    w.endArray();
    w.key("empty").beginObject().endObject();
    w.endObject();
    EXPECT_EQ(w.str(), R"({"text":"q\"b\\s/\u0001\u001f\t\r\n\u007f","bad":"�(��","utf8":"Ж€𝄞",)"
                       R"("nums":[0.1,-1e-07,1e+300,null,null,-2147483648,true,null],"empty":{}})");
}

TEST(Json, DoublesReadBackExactly) {
    // A subnormal, -4.9e-324, is included, so the digits must round-trip at the edge of the range.
    for (double v : {0.1 + 0.2, 1.0 / 3, 6.02214076e23, -4.9e-324, 123456.789}) {
        JsonWriter w(false);
        w.value(v);
        EXPECT_EQ(std::strtod(w.str().c_str(), nullptr), v) << w.str();
    }
}

TEST(Json, ChromatogramDocumentHasEverySection) {
    const auto m = loadertest::fullChrom();
    const std::string doc = tiberlan::loader::chromToJson(*m);
    for (const char* key :
         {"\"header\": {", "\"signal\": {", "\"method\": {", "\"components\": [", "\"peaks\": [",
          "\"idents\": [", "\"groups\": [", "\"journal\": [", "\"graphs\": [", "\"detectors\": [",
          "\"errors\": []", "\"szNameChrom\": \"Проба №1 «газ»\"", "\"iChrom_NP\": [3, -1, 1, -1"})
        EXPECT_NE(doc.find(key), std::string::npos) << key;
}

}  // namespace
