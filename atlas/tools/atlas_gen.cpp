// atlas_gen: turns the project's copy of the catalogue (atlas/atlas.csv) into the
// C++ source of the built-in table, so the program never reads a data file at run
// time.
//
//   atlas_gen <atlas.csv> <atlas_table.cpp>
//
// The CSV has the header
//   index,name,q,incl,r1,r2,T1,T2,provenance,source,notes
// and one row per entry, index 1, 2, 3, ... in order. Fields follow the usual
// comma-separated rules of the program's one field reader (core/csv_fields.h):
// a field may be quoted, a quote inside a quoted field is doubled, text after a
// closing quote is kept, lines end in LF, CR LF or CR. The six values are plain decimal numbers;
// each is written into the table in the shortest form that reads back as the
// very same double, so the built-in table holds exactly the numbers of the text.
// Each entry also carries the text the atlas list shows with it, composed here
// from its provenance, source and notes (atlas_tooltip.h).
//
// Anything else is refused with a message naming the line, and a non-zero exit
// status, so the build stops instead of compiling a damaged table. Nothing is
// written unless the whole file is sound.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "atlas/atlas_data.h"
#include "atlas/tools/atlas_tooltip.h"
#include "core/csv_fields.h"

namespace {

constexpr int EntryCount = 324;  // the atlas has exactly this many systems
constexpr const char* Header = "index,name,q,incl,r1,r2,T1,T2,provenance,source,notes";
constexpr std::size_t FieldCount = 11;

struct Record {
    int line = 0;  // line of the file where the record starts
    std::vector<std::string> fields;
};

struct Failure {
    int line;
    std::string what;
};

// Splits the whole text into records of fields with the program's one
// comma-separated reader (core/csv_fields.h; blanks are part of a field here).
// Throws Failure on a quote that is never closed.
std::vector<Record> splitRecords(const std::string& text) {
    std::vector<Record> records;
    orv::CsvFieldReader reader(text, false);
    orv::CsvField field;
    Record rec;
    while (reader.next(field)) {
        if (reader.unclosedQuote()) throw Failure{field.line, "quoted field not closed before the end of the file"};
        if (rec.fields.empty()) rec.line = field.line;
        rec.fields.push_back(field.text);
        if (field.endsRecord) {
            records.push_back(rec);
            rec.fields.clear();
        }
    }
    if (!rec.fields.empty()) records.push_back(rec);
    return records;
}

// A plain decimal number: optional minus, digits, optional point and digits,
// optional exponent. Returns false for anything else, for an empty text and for
// a value that does not fit a double.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char first = text[0];
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

struct Provenance {
    const char* text;        // as the CSV writes it
    const char* enumerator;  // as the table writes it
    orv::AtlasProvenance value;
};
constexpr Provenance Provenances[] = {
    {"fixed", "Fixed", orv::AtlasProvenance::Fixed},
    {"published", "Published", orv::AtlasProvenance::Published},
    {"derived", "Derived", orv::AtlasProvenance::Derived},
    {"estimated", "Estimated", orv::AtlasProvenance::Estimated},
    {"stand-in", "StandIn", orv::AtlasProvenance::StandIn},
};

const Provenance* provenanceOf(const std::string& text) {
    for (const Provenance& p : Provenances)
        if (text == p.text) return &p;
    return nullptr;
}

// A C++ string literal for any bytes: quotes, backslashes, control characters
// and bytes outside ASCII are written as escapes (octal, which never runs into
// the next character the way a hexadecimal escape can).
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The shortest decimal that reads back as exactly this double.
std::string exactNumber(double v) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) throw Failure{0, "cannot write a number"};
    return std::string(buf, ptr);
}

std::string generate(const std::string& text) {
    std::vector<Record> records = splitRecords(text);
    // Blank lines at the very end are an editor's habit, not data.
    while (!records.empty() && records.back().fields.size() == 1 &&
           records.back().fields[0].empty())
        records.pop_back();
    if (records.empty()) throw Failure{1, "the file is empty"};
    std::string header;
    for (std::size_t k = 0; k < records[0].fields.size(); ++k)
        header += (k ? "," : "") + records[0].fields[k];
    if (header != Header) throw Failure{1, std::string("the header must be \"") + Header + "\""};

    std::ostringstream out;
    out << "// Generated by atlas_gen from atlas/atlas.csv; edit the CSV, not this file.\n"
           "#include \"atlas/atlas_data.h\"\n\n"
           "namespace orv {\n\n"
           "const AtlasEntry AtlasTable[] = {\n";
    std::set<std::string> names;
    static const char* const valueNames[] = {"q", "incl", "r1", "r2", "T1", "T2"};
    for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        const auto& f = rec.fields;
        if (f.size() != FieldCount)
            throw Failure{rec.line, "expected " + std::to_string(FieldCount) + " fields, found " +
                                        std::to_string(f.size())};
        std::string expectedIndex = std::to_string(r);
        if (f[0] != expectedIndex)
            throw Failure{rec.line,
                          "index \"" + f[0] + "\" where " + expectedIndex + " was expected"};
        if (f[1].empty()) throw Failure{rec.line, "the name is empty"};
        // The list selection finds an entry by its exact name, so names must be unique.
        if (!names.insert(f[1]).second)
            throw Failure{rec.line, "the name \"" + f[1] + "\" repeats"};
        double values[6];
        for (int k = 0; k < 6; ++k) {
            if (!parseNumber(f[2 + k], values[k]))
                throw Failure{rec.line, std::string(valueNames[k]) + " \"" + f[2 + k] +
                                            "\" is not a decimal number"};
        }
        const Provenance* provenance = provenanceOf(f[8]);
        if (!provenance)
            throw Failure{rec.line,
                          "provenance \"" + f[8] +
                              "\" is none of fixed, published, derived, estimated, stand-in"};
        out << "    {" << literal(f[1]);
        for (double v : values) out << ", " << exactNumber(v);
        const orv::AtlasEntry entry{f[1].c_str(), values[0], values[1], values[2], values[3],
                                    values[4], values[5], provenance->value, f[9].c_str(),
                                    f[10].c_str(), ""};
        out << ", AtlasProvenance::" << provenance->enumerator << ",\n     " << literal(f[9])
            << ",\n     " << literal(f[10]) << ",\n     "
            << literal(orv::ComposeAtlasTooltip(entry)) << "},\n";
    }
    int count = static_cast<int>(records.size()) - 1;
    if (count != EntryCount)
        throw Failure{records.back().line, "the atlas needs " + std::to_string(EntryCount) +
                                               " entries, the file has " + std::to_string(count)};
    out << "};\n\nconst int AtlasTableSize = " << count << ";\n\n}  // namespace orv\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: atlas_gen <atlas.csv> <atlas_table.cpp>\n";
        return 2;
    }
    const std::string csvPath = argv[1], outPath = argv[2];
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) {
        std::cerr << csvPath << ": cannot open the catalogue\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << csvPath << ": cannot read the catalogue\n";
        return 1;
    }
    std::string source;
    try {
        source = generate(text);
    } catch (const Failure& f) {
        std::cerr << csvPath << ":" << f.line << ": error: " << f.what << "\n";
        return 1;
    }
    // Write beside the target and rename, so a failed write never leaves a
    // truncated table that a later build would take for a good one.
    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        out << source;
        out.close();
        if (!out) {
            std::cerr << tmpPath << ": cannot write the table\n";
            std::remove(tmpPath.c_str());
            return 1;
        }
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::cerr << outPath << ": cannot write the table\n";
        std::remove(tmpPath.c_str());
        return 1;
    }
    return 0;
}
