// The string table is a file a player or translator may edit: any bytes must read
// without a crash, and every row the reader keeps must survive being written back.
// Seed corpus: tests/data/text/fuzz_corpus_csv.
#include "text/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string quoteCell(const std::string& cell) {
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    csv::Document doc = csv::parse(text);
    std::string again;
    for (const csv::Row& row : doc.rows) {
        if (row.line < 1) std::abort();
        for (const std::string& cell : row.cells)
            if (!csv::isValidUtf8(cell)) std::abort();  // bad bytes drop the row
        for (size_t i = 0; i < row.cells.size(); ++i) again += (i ? "," : "") + quoteCell(row.cells[i]);
        again += "\n";
    }
    // Fully quoted rows read back as the same cells, with no problem.
    csv::Document back = csv::parse(again);
    if (!back.problems.empty() || back.rows.size() != doc.rows.size()) std::abort();
    for (size_t r = 0; r < doc.rows.size(); ++r)
        if (back.rows[r].cells != doc.rows[r].cells) std::abort();
    return 0;
}
