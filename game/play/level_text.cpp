/*
 * Turns the text of a level into cell codes, and a code into what its cell holds. readLevelText()
 * takes the board out of a JSON object, or takes the whole text as the board, and reads it row by
 * row. Damage and repairs are kept apart: damage ends the reading before a cell is filled, while a
 * repair is noted and the reading goes on. summarizeRepairs() then folds the notes into one line
 * per kind.
 */
#include "play/level_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "fz/log.h"
#include "play/string_util.h"
#include "rapidjson/document.h"

namespace {

// Anything above the largest code is as wrong as a billion; stopping there
// keeps the reading free of overflow.
constexpr long long kCodeCeiling = 1000000000LL;
constexpr std::size_t kQuotedTokenLength = 16;

// A token as it may appear in a log line: printable and short, whatever
// bytes a damaged file holds.
std::string quoteToken(const std::string& token) {
    std::string shown;
    for (char c : token.substr(0, kQuotedTokenLength)) {
        unsigned char u = static_cast<unsigned char>(c);
        shown += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    if (token.size() > kQuotedTokenLength) shown += "...";
    return "\"" + shown + "\"";
}

// A row or column of -1 means the repair has no such place, and describeRepair() leaves it out.
// The kind is what summarizeRepairs() groups by, so it must stay the same for equal faults.
void addRepair(LevelDescription& level, int row, int col, const char* kind, const std::string& what) {
    level.repairs.push_back(LevelRepair{row, col, what, kind});
}

bool startsLikeAnObject(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{';
}

// A bare board holds codes, separators and white space only; anything else
// is a damaged file that must not be read as cells.
bool looksLikeABareBoard(const std::string& text) {
    // Looks no further than the first zero byte, because the splitter stops there too.
    for (char c : text.substr(0, text.find('\0')))
        if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr(",+- \t\r\n", c)) return false;
    return true;
}

void readShots(const rapidjson::Value& shots, LevelDescription& level) {
    // A number too large for an int, such as 3000000000, or one with a fraction fails this test as
    // well as a string does.
    if (!shots.IsInt()) {
        addRepair(level, -1, -1, "s type", "\"s\" is not an integer; read as if it were missing");
        return;
    }
    // Stays true for a negative count, which is repaired to 0 but still counts as given.
    level.hasShots = true;
    level.shots = shots.GetInt();
    if (level.shots < 0) {
        addRepair(level, -1, -1, "s negative", fz::stringFormat("\"s\" is %d; read as 0", level.shots));
        level.shots = 0;
    }
}

// The board text: the string "e" of a level object, or, when there is no
// usable "e" or no object at all, the whole text (read as a bare board).
std::string boardTextOf(const std::string& text, LevelDescription& level) {
    rapidjson::Document doc;
    // Iterative: a deeply nested text must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    // A failed parse leaves the document null, so damaged objects and bare boards both arrive
    // here. An opening brace tells that an object was meant; other text must consist of board
    // characters.
    if (!doc.IsObject()) {
        if (startsLikeAnObject(text)) level.damage = "is not a valid level object (truncated or damaged)";
        else if (!looksLikeABareBoard(text)) level.damage = "is neither a level object nor a board";
        return text;
    }
    level.isObject = true;
    if (doc.HasMember("s")) readShots(doc["s"], level);
    if (doc.HasMember("e")) {
        const rapidjson::Value& board = doc["e"];
        if (board.IsString()) return board.GetString();
        addRepair(level, -1, -1, "e type", "\"e\" is not a string; read as if it were missing");
    }
    return text;
}

void readRow(const std::string& rowText, int row, LevelDescription& level) {
    std::vector<std::string> cells = StringUtil::splitTokens(rowText.c_str(), ",");
    for (std::size_t j = 0; j < cells.size(); ++j) {
        int col = static_cast<int>(j);
        // The cells already read are kept. A row of 13 codes stops at index 11 and reports the 2
        // left over.
        if (col >= LEVEL_COLS) {
            addRepair(level, row, col, "long row",
                      fz::stringFormat("%zu codes past the 11th ignored (a row has 11 cells)", cells.size() - j));
            return;
        }
        int code = readCellCode(cells[j]);
        // Zero is an empty cell and needs no repair. A token without leading digits also reads as
        // 0 and passes silently.
        if (code == 0) continue;
        if (code < 0 || code > LEVEL_MAX_CODE) {
            addRepair(level, row, col, "bad code",
                      "code " + quoteToken(cells[j]) + " is not a cell code (0..33); cell left empty");
            continue;
        }
        level.codes[row][col] = code;
        if (code >= 8 && code <= 14) ++level.candies;
        // Ends as the largest row index with a filled cell, so empty rows at the end do not count.
        if (row > level.lowestRow) level.lowestRow = row;
    }
}

}  // namespace

// Reads white space, one sign and then digits, and ignores the rest: " 12x" gives 12, "-3" gives
// -3 and "abc" gives 0. The cap after each digit keeps the next multiplication within long long
// and the result within int.
int readCellCode(const std::string& token) {
    std::size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    long long value = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
        value = value * 10 + (token[i++] - '0');
        if (value > kCodeCeiling) value = kCodeCeiling;
    }
    return static_cast<int>(negative ? -value : value);
}

// Expects a number from 0 to 2147483647, which is scaled to 0..9 and then wrapped to a shift of
// 0..5. Shifts 0 to 3 come up twice as often as 4 and 5, since 6 to 9 wrap onto them.
int colourShiftFromRandom(int random) {
    return static_cast<int>(10.0 * random / 2147483648.0) % 6;
}

CellContent cellContentForCode(int code, int shift) {
    CellContent content;
    // Wraps around the seven colours, numbered from 1: slot 3 with shift 5 gives 8 % 7 + 1 = 2.
    // One shift for a whole board keeps equal codes equal in colour.
    auto colour = [shift](int slot) { return static_cast<BUBBLE_TYPE>((slot + shift) % 7 + 1); };
    const int slots = board::kCodeFirstCandy - 1;
    if (code >= 1 && code < board::kCodeFirstCandy) {
        content.type = colour(code);
    } else if (code >= board::kCodeFirstCandy && code < board::kCodeFirstPoison) {
        // Candy and poison codes are brought back to the plain slots first, so they follow the
        // same shift as plain bubbles. The kinds further down ignore the shift.
        content.type = colour(code - slots);
        content.candy = true;
    } else if (code >= board::kCodeFirstPoison && code < board::kCodeFirstKind) {
        content.type = colour(code - 2 * slots);
        content.poison = true;
    } else if (code >= board::kCodeFirstKind && code <= LEVEL_MAX_CODE) {
        content.type = static_cast<BUBBLE_TYPE>(code - board::kCodeKindOffset);
    }
    return content;
}

LevelDescription readLevelText(const std::string& text) {
    LevelDescription level;
    if (text.size() > LEVEL_TEXT_LIMIT) {
        level.damage = fz::stringFormat("is over %zu bytes", LEVEL_TEXT_LIMIT);
        return level;
    }
    std::string board = boardTextOf(text, level);
    // Nothing of a damaged text is taken as cells.
    if (!level.damage.empty()) return level;
    // The splitter sees a zero-terminated text, as the game always did.
    std::vector<std::string> rows = StringUtil::splitTokens(board.c_str(), "\n");
    // True only when nothing stands before the first zero byte; a board of blank lines or zeros
    // does not count as empty here.
    level.boardEmpty = board.c_str()[0] == '\0';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i >= static_cast<std::size_t>(LEVEL_ROWS)) {
            // Noted once for all the surplus: 103 rows give one repair that speaks of 3 rows.
            addRepair(level, LEVEL_ROWS, -1, "rows",
                      fz::stringFormat("%zu rows from here on ignored (the board has 100 rows)", rows.size() - i));
            break;
        }
        readRow(rows[i], static_cast<int>(i), level);
    }
    return level;
}

// The three lists run in step, one entry per kind in order of first appearance. Three bad codes
// and one long row give two lines, the first with a count of 3. The pointers refer into the
// caller's list, which must not change meanwhile.
std::vector<std::string> summarizeRepairs(const std::string& where, const std::vector<LevelRepair>& repairs) {
    std::vector<std::string> kinds;
    std::vector<int> counts;
    std::vector<const LevelRepair*> firsts;
    for (const LevelRepair& repair : repairs) {
        auto known = std::find(kinds.begin(), kinds.end(), repair.kind);
        if (known != kinds.end()) {
            ++counts[known - kinds.begin()];
            continue;
        }
        kinds.push_back(repair.kind);
        counts.push_back(1);
        firsts.push_back(&repair);
    }
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::string line = describeRepair(where, *firsts[k]);
        if (counts[k] > 1) line += fz::stringFormat(" (%d repairs of this kind; the first is shown)", counts[k]);
        lines.push_back(line);
    }
    return lines;
}

std::string describeRepair(const std::string& where, const LevelRepair& repair) {
    // Rows and columns are printed as stored, so the first cell is row 0, column 0.
    if (repair.row >= 0 && repair.col >= 0)
        return fz::stringFormat("%s: row %d, column %d: %s", where.c_str(), repair.row, repair.col,
                                repair.what.c_str());
    if (repair.row >= 0)
        return fz::stringFormat("%s: row %d: %s", where.c_str(), repair.row, repair.what.c_str());
    return where + ": " + repair.what;
}
