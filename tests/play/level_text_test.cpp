/*
 * Checks how the text of a level becomes a board, from single cell codes up to whole files.
 * readLevelText takes either an object with the shots under "s" and the board under "e", or a bare
 * board, and fills a LevelDescription whose cells keep their raw codes. cellContentForCode later
 * turns a code into a bubble, using the colour shift that colourShiftFromRandom makes from one
 * random draw. Faults come out in two ways: a local one is mended and listed in `repairs` with its
 * row and column, while a text that cannot be used as a whole sets `damage` and yields no cells.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "play/level_text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Eleven zeros, one full row of empty cells.
const char* const kEmptyRow = "0,0,0,0,0,0,0,0,0,0,0";

TEST(CellCodes, ColoursTurnRoundBySlotAndShift) {
    // shift 0: slots 1..7 are colours 2..7, 1; shift 5: 7, 1..6.
    const int shift0[] = {2, 3, 4, 5, 6, 7, 1};
    // Both tables follow (slot + shift) % 7 + 1: slot 7 at shift 0 gives 0 + 1 = 1, and slot 1 at
    // shift 5 gives 6 + 1 = 7.
    const int shift5[] = {7, 1, 2, 3, 4, 5, 6};
    for (int slot = 1; slot <= 7; ++slot) {
        EXPECT_EQ(cellContentForCode(slot, 0).type, shift0[slot - 1]) << slot;
        EXPECT_EQ(cellContentForCode(slot, 5).type, shift5[slot - 1]) << slot;
        // Shifts 0 to 5 are the ones colourShiftFromRandom can give, as it ends in a mod 6.
        for (int shift = 0; shift < 6; ++shift) {
            // Codes 8 to 14 are the seven slots again with a candy inside, and 15 to 21 the same
            // with poison, so code 9 is slot 2 with a candy. The carried thing must not change how
            // the colour turns.
            CellContent candy = cellContentForCode(slot + 7, shift);
            CellContent poison = cellContentForCode(slot + 14, shift);
            EXPECT_EQ(candy.type, cellContentForCode(slot, shift).type);
            EXPECT_TRUE(candy.candy && !candy.poison);
            EXPECT_EQ(poison.type, cellContentForCode(slot, shift).type);
            EXPECT_TRUE(poison.poison && !poison.candy);
        }
    }
}

TEST(CellCodes, SpecialsAreTheTypePlusFourteenAndNeverTurn) {
    // Codes 22 to 33 map to types 8 to 19 whatever the shift; the named checks below tie three of
    // them to their enumerators, so reordering the enum shows up here.
    for (int code = 22; code <= 33; ++code) {
        for (int shift : {0, 3, 5}) {
            CellContent content = cellContentForCode(code, shift);
            EXPECT_EQ(content.type, code - 14) << code;
            EXPECT_FALSE(content.candy || content.poison);
        }
    }
    EXPECT_EQ(cellContentForCode(24, 2).type, BUBBLE_STONE_1);
    EXPECT_EQ(cellContentForCode(28, 2).type, BUBBLE_BOMB);
    EXPECT_EQ(cellContentForCode(33, 2).type, BUBBLE_CANDY);
}

// The integer parts 0 to 9 fold onto the shifts 0 to 5, so shifts 0 to 3 are each reached from two
// parts and 4 and 5 from one.
TEST(CellCodes, TheShiftComesFromTheIntegerPartOfTenTimesTheDraw) {
    EXPECT_EQ(colourShiftFromRandom(0), 0);
    // A float cannot hold this draw: it would round to 1073741824 and give 5. The pair of
    // neighbouring draws therefore demands a wider type in the calculation.
    EXPECT_EQ(colourShiftFromRandom(1073741823), 4);  // 4.99...
    EXPECT_EQ(colourShiftFromRandom(1073741824), 5);  // exactly 5
    EXPECT_EQ(colourShiftFromRandom(1288490189), 0);  // 6.0000000005 -> 6 mod 6
    EXPECT_EQ(colourShiftFromRandom(2147483647), 3);  // 9.99... -> 9 mod 6
}

TEST(CellCodes, ReadLikeAtoiWithoutOverflow) {
    // Leading white space, line feeds included, is skipped, one sign is taken, and reading stops
    // at the first other character; without digits the result is 0. Long numbers stop at
    // 1000000000 either way, which fits an int.
    const std::pair<const char*, int> cases[] = {
        {"7", 7}, {" 7", 7}, {"\n12", 12}, {"+3", 3}, {"-4", -4}, {"12abc", 12}, {"abc", 0},
        {",2", 0}, {"", 0}, {"-", 0}, {"99999999999999999999", 1000000000}, {"-99999999999999", -1000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(readCellCode(c.first), c.second) << c.first;
}

TEST(LevelText, ReadsShotsAndCellsOfAWellFormedLevel) {
    LevelDescription level = readLevelText("{\"s\":30,\"e\":\"1,0,0,0,0,0,0,0,0,0,0\"}");
    EXPECT_TRUE(level.isObject);
    EXPECT_TRUE(level.hasShots);
    EXPECT_EQ(level.shots, 30);
    // The description keeps the written code 1, not the colour type 2 that it becomes at shift 0.
    EXPECT_EQ(level.codes[0][0], 1);
    EXPECT_EQ(level.lowestRow, 0);
    EXPECT_EQ(level.candies, 0);
    EXPECT_THAT(level.repairs, IsEmpty());
}

TEST(LevelText, BoardRowsFollowTheSplittingRules) {
    // A trailing line feed adds no row; three rows whose last is empty end at row 1.
    LevelDescription trailing = readLevelText(std::string("1,2\n") + "0,3\n" + kEmptyRow + "\n");
    // lowestRow is the last row holding a code other than 0, counted from 0, so the empty third
    // row does not count.
    EXPECT_EQ(trailing.lowestRow, 1);
    EXPECT_EQ(trailing.codes[1][1], 3);

    // An empty line ends the row list: the rest is row 1, read past the line feed.
    LevelDescription gap = readLevelText("{\"s\":5,\"e\":\"1\\n\\n2,3\\n4\"}");
    EXPECT_EQ(gap.codes[0][0], 1);
    EXPECT_EQ(gap.codes[1][0], 2);  // "\n2" read by atoi
    EXPECT_EQ(gap.codes[1][1], 3);
    EXPECT_EQ(gap.codes[1][2], 0);  // "3\n4" is one code: 3
    EXPECT_EQ(gap.lowestRow, 1);

    // Two commas in a row: the rest of the row is one token, read as 0.
    LevelDescription commas = readLevelText("{\"s\":5,\"e\":\"1,,2,3\"}");
    EXPECT_EQ(commas.codes[0][0], 1);
    EXPECT_EQ(commas.codes[0][1], 0);
    EXPECT_EQ(commas.codes[0][2], 0);
}

TEST(LevelText, CountsCandiesAndLowestRow) {
    // Code 9 carries a candy, and three of them make the count. Rows may be short: the missing
    // cells stay 0, and the last row lowers nothing.
    LevelDescription level = readLevelText("{\"s\":9,\"e\":\"9,0,9,0,9,0,0,0,0,0,0\\n1\\n0,0,0\"}");
    EXPECT_EQ(level.candies, 3);
    EXPECT_EQ(level.lowestRow, 1);
}

TEST(LevelText, ABareBoardTextHasNoShotCount) {
    LevelDescription level = readLevelText("1,2,3\n4");
    EXPECT_FALSE(level.isObject);
    EXPECT_FALSE(level.hasShots);
    EXPECT_EQ(level.codes[1][0], 4);
    EXPECT_FALSE(level.boardEmpty);
    // An empty text is a board with nothing on it, which boardEmpty reports; it is not counted as
    // damage.
    EXPECT_TRUE(readLevelText("").boardEmpty);
}

struct DamagedCase {
    const char* name;
    std::string text;
    // Counted from 0; -1 in row or col means that the fault has no such place, as with the shot
    // count, or a whole row cut off.
    int row;
    int col;
    const char* message;
};

std::string rowsOf(int count) {
    std::string rows;
    // Joins the rows with a backslash and an n, two characters, because the result goes inside a
    // JSON string: rowsOf(2) is 1\n1 as text.
    for (int i = 0; i < count; ++i) rows += (i ? "\\n" : "") + std::string("1");
    return rows;
}

TEST(LevelText, RepairsDamagedInputAndNamesWhere) {
    // Each text has exactly one fault. Places name the first thing dropped: in twelve codes that
    // is column 11, in 101 rows row 100. The last case is a valid integer, so it passes the type
    // check and is mended for being negative.
    const DamagedCase cases[] = {
        {"shots as a string", "{\"s\":\"30\",\"e\":\"1\"}", -1, -1, "\"s\" is not an integer"},
        {"shots as a fraction", "{\"s\":2.5,\"e\":\"1\"}", -1, -1, "\"s\" is not an integer"},
        {"shots too large", "{\"s\":99999999999,\"e\":\"1\"}", -1, -1, "\"s\" is not an integer"},
        {"board as a number", "{\"s\":3,\"e\":5}", -1, -1, "\"e\" is not a string"},
        {"code too large", "{\"s\":3,\"e\":\"1,34\"}", 0, 1, "code \"34\""},
        {"negative code", "{\"s\":3,\"e\":\"0\\n-1\"}", 1, 0, "code \"-1\""},
        {"twelve codes", "{\"s\":3,\"e\":\"1,1,1,1,1,1,1,1,1,1,1,1\"}", 0, 11, "1 codes past the 11th"},
        {"101 rows", "{\"s\":3,\"e\":\"" + rowsOf(101) + "\"}", 100, -1, "1 rows from here on ignored"},
        {"negative shots", "{\"s\":-2147483648,\"e\":\"1\"}", -1, -1, "\"s\" is -2147483648; read as 0"},
    };
    for (const DamagedCase& c : cases) {
        LevelDescription level = readLevelText(c.text);
        ASSERT_EQ(level.repairs.size(), 1u) << c.name;
        EXPECT_EQ(level.repairs[0].row, c.row) << c.name;
        EXPECT_EQ(level.repairs[0].col, c.col) << c.name;
        EXPECT_THAT(level.repairs[0].what, HasSubstr(c.message)) << c.name;
    }
}

TEST(LevelText, DamagedPartsAreLeftOutAndTheRestIsKept) {
    LevelDescription shots = readLevelText("{\"s\":\"30\",\"e\":\"1,2\"}");
    EXPECT_FALSE(shots.hasShots);
    EXPECT_EQ(shots.codes[0][1], 2);

    // An "e" that is no string is missing: the whole text is read as a board.
    LevelDescription board = readLevelText("{\"s\":3,\"e\":[1,2,3]}");
    EXPECT_TRUE(board.hasShots);
    // Tokens: {"s":3  "e":[1  2  3]}
    EXPECT_EQ(board.codes[0][1], 0);
    EXPECT_EQ(board.codes[0][2], 2);
    // The last token is "3]}", and reading stops at the bracket.
    EXPECT_EQ(board.codes[0][3], 3);

    // 40 and -2 lie outside 0 to 33 and become 0 in place, so the codes after them keep their
    // columns; 33 is the highest one kept.
    LevelDescription codes = readLevelText("{\"s\":3,\"e\":\"40,5,-2,33\"}");
    EXPECT_EQ(codes.codes[0][0], 0);
    EXPECT_EQ(codes.codes[0][1], 5);
    EXPECT_EQ(codes.codes[0][2], 0);
    EXPECT_EQ(codes.codes[0][3], 33);

    LevelDescription tall = readLevelText("{\"s\":3,\"e\":\"" + rowsOf(150) + "\"}");
    EXPECT_EQ(tall.lowestRow, 99);
    EXPECT_EQ(tall.codes[99][0], 1);
}

TEST(LevelText, RepairLinesNameTheLevelRowAndColumn) {
    // The column is named only along with a row, and the fourth field, "k", shows up in none of
    // these lines.
    EXPECT_EQ(describeRepair("level 4", LevelRepair{2, 11, "x", "k"}), "level 4: row 2, column 11: x");
    EXPECT_EQ(describeRepair("level 4", LevelRepair{100, -1, "x", "k"}), "level 4: row 100: x");
    EXPECT_EQ(describeRepair("level 4", LevelRepair{-1, -1, "x", "k"}), "level 4: x");
}

// Texts nothing can be played from: no cell of them is taken, and the
// reason says why. A deep nesting must not exhaust the stack.
TEST(LevelText, DamagedTextsAreNamedAndGiveNoBoard) {
    // The 9s are there on purpose: 9 is a candy code, so a text wrongly read as a board would show
    // up as a candy or a filled cell below.
    const std::pair<std::string, const char*> cases[] = {
        {"{\"s\":30,\"e\":\"9,9", "not a valid level object"},
        {"{\"s\":" + std::string(300000, '['), "not a valid level object"},
        {std::string(300000, '[') + "9", "neither a level object nor a board"},
        {"\x01\x9f,9,9", "neither a level object nor a board"},
        {"{\"s\":30,\"e\":\"" + std::string(1024 * 1024, '9') + "\"}", "over 1048576 bytes"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(why);
        LevelDescription level = readLevelText(text);
        EXPECT_THAT(level.damage, HasSubstr(why));
        EXPECT_EQ(level.candies, 0);
        EXPECT_EQ(level.codes[0][1], 0);
    }
    EXPECT_EQ(readLevelText("1,9\n 4").damage, "");
    EXPECT_EQ(readLevelText("").damage, "");
}

TEST(LevelText, ArbitraryBytesNeverLeaveTheBoard) {
    std::string bytes;
    // The step 7919 is odd, so any 256 bytes in a row hold every byte value once, zero bytes
    // included. The sequence is fixed, which makes a failure repeatable.
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    for (std::size_t start = 0; start < bytes.size(); start += 97) {
        LevelDescription level = readLevelText(bytes.substr(start));
        for (const auto& cells : level.codes)
            for (int code : cells) EXPECT_TRUE(code >= 0 && code <= LEVEL_MAX_CODE);
    }
}

}  // namespace
