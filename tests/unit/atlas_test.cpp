// The built-in atlas: its names and values against independent sources (the
// list of names written out below, the nine reference rows, and the project's
// CSV read afresh), AddStars, the tooltip texts and the box texts. The last test
// feeds damaged catalogues to the generator itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas_data.h"
#include "core/random.h"
#include "core/sim_state.h"
#include "tests/test_files.h"

namespace orv {
namespace {

// The 324 names, in index order, exactly as the list shows them (entry 240 has
// two blanks before its parenthesis).
// clang-format off
const char* const AtlasNames[] = {
    // 1 to 20
    "44i Boo (3)", "AD Cnc (4)", "V523 Cas (5)", "VW Cep (6)", "ER Cep (7)", "GW Cep (8)",
    "RW Com (9)", "V1727 Cyg (10)", "BW Dra (11)", "XY Leo (12)", "ER Ori (13)", "BX Peg (14)",
    "VZ Psc (15)", "RT Scl (16)", "AB And (19)", "CN And (20)", "S Ant (21)", "OO Aql (22)",
    "SS Ari (23)", "TY Boo (24)",
    // 21 to 40
    "XY Boo (25)", "AO Cam (26)", "TX Cnc (27)", "AH Cnc (28)", "V757 Cen (29)", "WZ Cep (30)",
    "BE Cep (31)", "TW Cet (32)", "VY Cet (33)", "RZ Com (34)", "W Crv (35)", "CG Cyg (36)",
    "DM Del (37)", "RZ Dra (38)", "YY Eri (39)", "AK Her (40)", "SY Hor (41)", "SW Lac (42)",
    "EM Lac (43)", "AM Leo (44)",
    // 41 to 60
    "FT Lup (45)", "UU Lyn (46)", "UV Lyn (47)", "V361 Lyr (48)", "V502 Oph (49)", "V508 Oph (50)",
    "V566 Oph (51)", "U Peg (52)", "BB Peg (53)", "AE Phe (54)", "RW PsA (55)", "AU Ser (56)",
    "RZ Tau (57)", "TY UMa (58)", "VV Uma (59)", "AH Vir (60)", "LS Del (61)", "RT And (65)",
    "BL And (66)", "ST Aqr (67)",
    // 61 to 80
    "CX Aqr (68)", "EE Aqr (69)", "V535 Ara (70)", "ZZ Aur (71)", "HP Aur (72)", "SV Cam (73)",
    "R CMa (74)", "XZ CMi (75)", "Delta Cap (76)", "AE Cas (77)", "RR Cen (78)", "EG Cep (79)",
    "TX Cet (80)", "RW CrB (81)", "RV Crv (82)", "V1073 Cyg (83)", "AX Dra (84)", "BV Dra (85)",
    "CM Dra (86)", "RU Eri (87)",
    // 81 to 100
    "WX Eri (88)", "BW Eri (89)", "YY Gem (90)", "GW Gem (91)", "WY Hya (92)", "RS Ind (93)",
    "RY Ind (94)", "UV Leo (95)", "ES Lib (96)", "SW Lyn (97)", "TZ Lyr (98)", "V1010 Oph (99)",
    "BO Peg (100)", "DI Peg (101)", "AG Phe (102)", "UZ Pup (103)", "RS Sct (104)", "AQ Tuc (105)",
    "AW UMa (106)", "RU UMi (107)",
    // 101 to 120
    "AG Vir (108)", "AX Vir (109)", "BF Vir (110)", "BH Vir (111)", "ER Vul (112)", "AD And (115)",
    "DS And (116)", "V346 Aql (117)", "RX Ari (118)", "IM Aur (119)", "VZ CVn (120)", "X Car (121)",
    "ST Car (122)", "ST Cen (123)", "XX Cep (124)", "GK Cep (125)", "TZ CrA (126)", "BR Cyg (127)",
    "V388 Cyg (128)", "AI Dra (129)",
    // 121 to 140
    "AF Gem (130)", "SZ Her (131)", "TT Her (132)", "LT Her (133)", "V338 Her (134)",
    "VY Lac (135)", "UZ Oct (136)", "IW Per (137)", "RX Pyx (138)", "V505 Sgr (139)", "X Tri (140)",
    "RR TrA (141)", "DL Vir (142)", "RY Aqr (145)", "DV Aqr (146)", "AT Cam (147)", "AW Cam (148)",
    "AZ Cam (149)", "CW CMa (150)", "TV Cas (151)",
    // 141 to 160
    "MN Cas (152)", "PV Cas (153)", "V364 Cas (154)", "BH Cen (155)", "RS Cha (156)",
    "MR Cyg (157)", "V442 Cyg (158)", "V463 Cyg (159)", "V548 Cyg (160)", "V1425 Cyg (161)",
    "BH Dra (162)", "AS Eri (163)", "RX Her (164)", "TX Her (165)", "UX Her (166)", "VZ Hya (167)",
    "HS Hya (168)", "AR Lac (169)", "CM Lac (170)", "CO Lac (171)",
    // 161 to 180
    "FL Lyr (172)", "RW Mon (173)", "IM Mon (174)", "IQ Per (175)", "Zeta Phe (176)",
    "XZ Pup (177)", "AU Pup (178)", "KX Pup (179)", "NO Pup (180)", "V701 Sco (181)",
    "HO Tel (182)", "CF Tuc (183)", "DN UMa (184)", "W UMi (185)", "RT UMi (186)", "S Vel (187)",
    "BE Vul (188)", "TW And (191)", "AN And (192)", "KO Aql (193)",
    // 181 to 200
    "V805 Aql (194)", "SX Aur (195)", "TT Aur (196)", "WW Aur (197)", "Y Cam (198)", "TU Cam (199)",
    "GW Car (200)", "IT Cas (201)", "SV Cen (202)", "U Cep (203)", "WX Cep (204)", "XY Cep (205)",
    "ZZ Cep (206)", "EK Cep (207)", "NN Cep (208)", "XY Cet (209)", "RZ Cha (210)", "RT CrB (211)",
    "SW Cyg (212)", "UZ Dra (213)",
    // 201 to 220
    "BS Dra (214)", "S Equ (215)", "CW Eri (216)", "W Gru (217)", "u Her (218)", "HS Her (219)",
    "V624 Her (220)", "Chi2 Hya (221)", "Y Hyi (222)", "RT Lac (223)", "AW lac (224)",
    "Delta Lib (225)", "UX Men (226)", "AO Mon (227)", "U Oph (228)", "RV Oph (229)",
    "WZ Oph (230)", "V451 Oph (231)", "VV Ori (232)", "AQ Peg (233)",
    // 221 to 240
    "EE Peg (234)", "ST Per (235)", "AG Per (236)", "DM Per (237)", "IZ Per (238)",
    "Beta Per (239)", "Y Psc (240)", "SZ Psc (241)", "V Pup (242)", "TX Pyx (243)", "XZ Sgr (244)",
    "V1647 Sgr (245)", "Mu1 Sco (246)", "V499 Sco (247)", "V760 Sco (248)", "V906 Sco (249)",
    "RW Tau (250)", "CD Tau (251)", "HU Tau (252)", "TX UMa  (253)",
    // 241 to 260
    "DM Vir (254)", "Z Vul (255)", "V818 Tau (256)", "V954 Sco (257)", "BW Aqr (261)",
    "QY Aql (262)", "V337 Aql (263)", "V1182 Aql (264)", "V539 Ara (265)", "AR Aur (266)",
    "HS Aur (267)", "IU Aur (268)", "SS Boo (269)", "ZZ Boo (270)", "SS Cam (271)", "SZ Cam (272)",
    "TX Cas (273)", "YZ Cas (274)", "SZ Cen (275)", "KT Cen (276)",
    // 261 to 280
    "AH Cep (277)", "CW Cep (278)", "GT Cep (279)", "TV Cet (280)", "U CrB (281)", "WW Cyg (282)",
    "MY Cyg (283)", "V470 Cyg (284)", "V1143 Cyg (285)", "W Del (286)", "RW Gem (287)",
    "TT Hya (288)", "KM Hya (289)", "T LMi (290)", "RU Mon (291)", "VV Mon (292)", "TU Mus (293)",
    "BK Peg (294)", "LX Per (295)", "VV Pyx (296)",
    // 281 to 300
    "U Sge (297)", "Lambda Tau (298)", "EO Vel (299)", "RS Vul (300)", "V889 Aql (303)",
    "EO Aur (304)", "LY Aur (305)", "S Cnc (306)", "QX Car (307)", "AO Cas (308)", "V346 Cen (309)",
    "CQ Cep (310)", "EI Cep (311)", "Y Cyg (312)", "VW Cyg (313)", "V382 Cyg (314)",
    "V453 Cyg (315)", "V478 Cyg (316)", "RY Gem (317)", "AD Her (318)",
    // 301 to 320
    "AI Hya (319)", "RR Lyn (320)", "TZ Men (321)", "TU Mon (322)", "AW Peg (323)", "RW Per (324)",
    "RY Per (325)", "CV Vel (326)", "SMC X-1 (327)", "RZ Cnc (331)", "UW CMa (332)",
    "V348 Car (333)", "Alpha CrB (334)", "UZ Cyg (335)", "RX Gem (336)", "AR Mon (337)",
    "AU Mon (338)", "Delta Ori (339)", "AI Phe (340)", "V861 Sco (341)",
    // 321 to 324
    "RZ Sct (342)", "GP Vel (343)", "V884 Sco (344)", "FZ Ori (Tolven)",
};
// clang-format on

TEST(AtlasTable, HoldsEveryNameExactlyAndInOrder) {
    // Both sizes are asserted, not just expected, because the loop below indexes both arrays up to
    // 323: a shorter array stops the test here instead of being read past its end.
    ASSERT_EQ(AtlasTableSize, 324);
    ASSERT_EQ(std::size(AtlasNames), 324u);
    // Spot checks written apart from the list. The table counts from 0 and the entries from 1, so
    // entry 240, the name with two blanks, is element 239.
    EXPECT_STREQ(AtlasTable[0].name, "44i Boo (3)");
    EXPECT_STREQ(AtlasTable[323].name, "FZ Ori (Tolven)");
    EXPECT_STREQ(AtlasTable[239].name, "TX UMa  (253)");
    // EXPECT_STREQ compares the characters, not the pointers, and lets the loop go on, so one run
    // reports each wrong name with its entry number counted from 1.
    for (int i = 0; i < 324; ++i)
        EXPECT_STREQ(AtlasTable[i].name, AtlasNames[i]) << "index " << i + 1;
}

// The reference rows of the atlas; these values are fixed whatever the catalogue
// research finds.
struct ReferenceRow {
    // Entry number counted from 1; the test subtracts 1 to reach the row, so entry 324 is
    // AtlasTable[323]. It is the position in the list, not the number in parentheses: entry 5 is
    // "ER Cep (7)".
    int index;
    const char* name;
    // Compared without a tolerance. The same decimal text gives the same nearest double in both
    // places, so a value changed in its last digit already fails.
    double q, incl, r1, r2, t1, t2;
};
constexpr ReferenceRow ReferenceRows[] = {
    {1, "44i Boo (3)", 1.997, 70.9, 0.297, 0.412, 5800, 5553},
    {5, "ER Cep (7)", 0.47, 80, 0.422, 0.298, 5250, 5250},
    {8, "V1727 Cyg (10)", 2, 90, 0.3, 0.0005, 6700, 10000},
    {79, "CM Dra (86)", 0.87, 89.82, 0.067, 0.062, 3150, 3150},
    {106, "AD And (115)", 1, 81.9, 0.307, 0.305, 9500, 9500},
    {309, "SMC X-1 (327)", 0.0625, 64, 0.562, 0.001, 31500, 10000},
    {322, "GP Vel (343)", 13, 80, 0.001, 0.574, 1, 22000},
    {323, "V884 Sco (344)", 21, 87, 0.001, 0.418, 10000, 45000},
    {324, "FZ Ori (Tolven)", 0.79152, 67.085, 0.3855, 0.347, 6108, 6055},
};

// Looks each reference row up by its entry number and compares the whole row, the name included,
// so a row that has moved in the table fails even if its values are intact.
TEST(AtlasTable, KeepsTheReferenceRowsExactly) {
    for (const ReferenceRow& r : ReferenceRows) {
        const AtlasEntry& e = AtlasTable[r.index - 1];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.q, r.q);
        EXPECT_EQ(e.incl, r.incl);
        EXPECT_EQ(e.r1, r.r1);
        EXPECT_EQ(e.r2, r.r2);
        EXPECT_EQ(e.t1, r.t1);
        EXPECT_EQ(e.t2, r.t2);
        // Reference rows must also carry the provenance Fixed. An edit that keeps the numbers but
        // relabels the row is caught here.
        EXPECT_EQ(e.provenance, AtlasProvenance::Fixed);
    }
}

// ---- The project's CSV, read here with a reader of the test's own -------------------

std::vector<std::vector<std::string>> readCsv(const std::string& path) {
    // Binary mode hands over the bytes as they are, so a CRLF line end reaches the loop as two
    // characters and the carriage return is dropped there. A file that cannot be opened gives an
    // empty text and, through the last steps below, no rows at all.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    // True between an opening and a closing quote. While it is set, commas and line breaks belong
    // to the field, so one record may span several lines of the file.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Inside quotes a doubled quote stands for one. The field "say ""hi""" becomes say "hi":
        // each pair adds one quote and skips its second character, and the single quote left at
        // the end closes the field. The bound on i + 1 keeps the look-ahead inside the text.
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            // A lone quote switches the state wherever it stands in a field and is not stored.
            // Text after a closing quote is therefore appended: "fixed"x reads as fixedx.
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (!quoted && c == '\n') {
            // Only the line break that ends a record gets here, so this takes the carriage return
            // of a CRLF off the record's last field; with plain LF ends there is nothing to
            // remove.
            if (!field.empty() && field.back() == '\r') field.pop_back();
            rows.back().push_back(field);
            field.clear();
            // The next row is opened at once, so rows.back() is valid for whatever follows. After
            // a final line break that row stays empty and is dropped at the end.
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // A last record without a line break still has its final field pending here. It must be stored
    // before the test for an empty row, or a record of a single field would be thrown away.
    if (!field.empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// The file is read on the first call and kept until the program ends, so the tests that use it
// share one copy and the returned reference stays valid. The path is taken from the executable's
// folder, so the working directory does not matter as long as that folder can be found.
const std::vector<std::vector<std::string>>& csvRows() {
    static const auto rows = readCsv(besideTestProgram("atlas.csv"));
    return rows;
}

// The spelling the CSV uses for each provenance. A value outside the cases falls through to "?",
// which equals none of these words, so the comparison with the CSV fails instead of passing by
// chance.
const char* provenanceText(AtlasProvenance p) {
    switch (p) {
        case AtlasProvenance::Fixed:
            return "fixed";
        case AtlasProvenance::Published:
            return "published";
        case AtlasProvenance::Derived:
            return "derived";
        case AtlasProvenance::Estimated:
            return "estimated";
        case AtlasProvenance::StandIn:
            return "stand-in";
    }
    return "?";
}

// Checks the compiled table against the catalogue as parsed by readCsv, column by column. An edit
// to the CSV that has not reached the table, or the reverse, shows up here with its entry number.
TEST(AtlasTable, EqualsTheProjectCsvRowByRow) {
    const auto& rows = csvRows();
    // Fatal because rows[i] is read up to 324 below. The header is row 0, so entry i of the
    // catalogue is rows[i] while its place in the table is i - 1.
    ASSERT_EQ(rows.size(), 325u);  // header + 324 entries
    EXPECT_EQ(rows[0][0], "index");
    for (int i = 1; i <= 324; ++i) {
        const auto& f = rows[i];
        ASSERT_EQ(f.size(), 11u) << "CSV line " << i + 1;
        const AtlasEntry& e = AtlasTable[i - 1];
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(f[0], std::to_string(i));
        EXPECT_EQ(f[1], e.name);
        // The order must follow the CSV columns 2 to 7: values[0] is checked against f[2], the
        // mass ratio, and values[5] against f[7], the temperature of star 2. Swapping two members
        // here would compare the wrong columns.
        const double values[] = {e.q, e.incl, e.r1, e.r2, e.t1, e.t2};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(std::strtod(f[2 + k].c_str(), nullptr), values[k]) << f[2 + k];
        EXPECT_EQ(f[8], provenanceText(e.provenance));
        EXPECT_EQ(f[9], e.source);
        EXPECT_EQ(f[10], e.notes);
    }
}

// ---- AddStars and the box texts -------------------------------------------------------

TEST(AddStars, WritesEveryEntryIntoTheArraysInIndexOrder) {
    // The arrays of SimState count from 1, the table from 0. Elements 0 and 325 on either side of
    // the entries must stay blank: a fill shifted down by one would put "44i Boo (3)" into element
    // 0. Reading element 325 also requires arrays of at least 326 elements.
    SimState s;
    AddStars(s);
    EXPECT_EQ(s.AtlasCount, 324);
    EXPECT_EQ(s.AtlasName[0], "");  // index 0 holds nothing
    EXPECT_EQ(s.AtlasQ[0], 0);
    EXPECT_EQ(s.AtlasName[325], "");
    EXPECT_EQ(s.AtlasT2[325], 0);
    for (int i = 1; i <= 324; ++i) {
        const AtlasEntry& e = AtlasTable[i - 1];
        SCOPED_TRACE("index " + std::to_string(i));
        // The name is checked against the list written out in this file, the numbers against the
        // table, so a wrong name in the table cannot confirm itself here.
        EXPECT_EQ(s.AtlasName[i], AtlasNames[i - 1]);
        EXPECT_EQ(s.AtlasQ[i], e.q);
        EXPECT_EQ(s.AtlasIncl[i], e.incl);
        EXPECT_EQ(s.AtlasR1[i], e.r1);
        EXPECT_EQ(s.AtlasR2[i], e.r2);
        EXPECT_EQ(s.AtlasT1[i], e.t1);
        EXPECT_EQ(s.AtlasT2[i], e.t2);
    }
}

// The values go through AddStars first, so the texts are those of the stored numbers. A fraction
// must come back as it was typed, 0.47 and not a longer expansion of the nearest double, and a
// whole number without a decimal point, 80 and not 80.0.
TEST(AtlasValueText, WholeNumbersWithoutPointOthersInShortestForm) {
    SimState s;
    AddStars(s);
    // Entry 5 in box order: Qratio, txtIota, txtTemp1, txtTemp2, txtRadius1, txtRadius2.
    EXPECT_EQ(AtlasValueText(s.AtlasQ[5]), "0.47");
    EXPECT_EQ(AtlasValueText(s.AtlasIncl[5]), "80");
    EXPECT_EQ(AtlasValueText(s.AtlasT1[5]), "5250");
    EXPECT_EQ(AtlasValueText(s.AtlasT2[5]), "5250");
    EXPECT_EQ(AtlasValueText(s.AtlasR1[5]), "0.422");
    EXPECT_EQ(AtlasValueText(s.AtlasR2[5]), "0.298");
    // Small and large values keep plain notation: 0.0005 and 45000 must appear without an
    // exponent.
    EXPECT_EQ(AtlasValueText(s.AtlasR2[8]), "0.0005");
    EXPECT_EQ(AtlasValueText(s.AtlasQ[1]), "1.997");
    EXPECT_EQ(AtlasValueText(s.AtlasT1[1]), "5800");
    EXPECT_EQ(AtlasValueText(s.AtlasT2[323]), "45000");
    EXPECT_EQ(AtlasValueText(s.AtlasT1[322]), "1");
    EXPECT_EQ(AtlasValueText(s.AtlasQ[324]), "0.79152");
}

// ---- Tooltips ---------------------------------------------------------------------------

// The random binary reaches every entry, not only entries in range: the ends of
// [0, 1) give the first and the last, and the generator's draws from start-up
// reach all 324 (about 324 ln 324 = 1900 draws are expected; 50000 is ample).
TEST(RandomAtlasIndex, EveryEntryIsReached) {
    // Int(u * 324) + 1 maps 0 to 1. The largest float below 1 is 1 - 2^-24; its product with 324
    // lies about 0.00002 below 324, so the integer part is 323 and the result 324. A product
    // rounded up to 324 would give 325, one past the list.
    EXPECT_EQ(RandomAtlasIndex(0.0f, 324), 1);
    EXPECT_EQ(RandomAtlasIndex(std::nextafter(1.0f, 0.0f), 324), 324);
    EXPECT_EQ(RandomAtlasIndex(0.5f, 324), 163);  // Int(162) + 1

    // The draws start from the reset state so that each run sees the same sequence. The second
    // reset after the loop leaves that state for the tests that follow in the same process.
    resetRandomForTesting();
    // One element more than there are entries, so that the entry number is the subscript itself;
    // element 0 stays unused.
    std::vector<int> hits(325, 0);
    int reached = 0;
    for (int n = 0; n < 50000 && reached < 324; ++n) {
        // The index comes back as a float, which holds whole numbers of this size exactly. The two
        // fatal range checks must come before the cast, because k is then used as a subscript of
        // hits.
        const float k = RandomAtlasIndex(nextRandom(), AtlasTableSize);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 324);
        // The old count is 0 only at an entry's first hit, so repeated draws do not raise reached.
        // Once it is 324 the loop ends, long before the limit if the draws are well spread.
        if (hits[static_cast<int>(k)]++ == 0) ++reached;
    }
    resetRandomForTesting();
    EXPECT_EQ(reached, 324);
}

// Compares whole texts for samples of each provenance, where the later test over all entries
// checks only prefixes and key words. The indices 0 and 325, just outside the list, must give an
// empty text.
TEST(AtlasTooltip, SaysWhereTheValuesComeFrom) {
    struct Case {
        // Position in the list, not the number in parentheses after a name: index 69 is "Delta Cap
        // (76)".
        int index;
        // The text is compared character by character, and citations keep the spelling they have
        // in the catalogue, "anlysis" for example. Changing such a word here alone makes the test
        // fail.
        const char* text;
    } cases[] = {
        {1, "Catalogue values of this atlas"},
        {33, "No published solution found: values typical of neighbouring systems"},
        // The citation stays, where the copy was read does not.
        {2, "Published solution: WUMaCat (Latkovic, Ceki & Lazarevic 2021, ApJS 254, 10)"},
        {164,
         "Published solution: DEBCat and Southworth24obsR21 with initial JKTEBOP v43 anlysis of "
         "TESS sector 59 and full analysis of sectors [Southworth24obsR21, LacyFrueh85apj]"},
        {201,
         "Published solution: IBVS 1794 (1980) \"The binary system BS Draconis\", Table I Model 2"},
        {226,
         "Published solution: Jeong, Lee, Yim & Leung 1993, J. Astron. Space Sci. 10, 123 for "
         "q,i,r; T from Kolbas, Pavlovski, Southworth et al. 2015 MNRAS"},
        // A parenthesis the source never closes, with the copy inside it.
        {319,
         "Published solution: DEBCat and Maxted et al. (2020), Tables 2 and 3. The Southworth "
         "analysis of TESS sector 2 PDCSAP flux"},
        {69,
         "Partly computed from published masses, radii and period: Wikipedia \"Delta Capricorni\" "
         "infobox"},
        {233,
         "Partly computed from published masses, radii and period: Wikipedia \"Mu1 Scorpii\" "
         "infobox; values cited there to van Antwerpen & Moon 2010"},
        // Estimated: which values, and how.
        {32, "Partly estimated: inclination set to 80 degrees, as no published value was found"},
        {194,
         "Partly estimated: inclination set to 86 degrees so that the stars eclipse, as no "
         "published value was found"},
        {199,
         "Partly estimated: inclination set to 80 degrees, as no published value was found; "
         "temperature of star 1 and temperature of star 2 taken as the median of the 27 nearest "
         "systems of this list that have published values"},
        {307,
         "Partly estimated: temperature of star 1 taken as the usual temperature of a star of "
         "spectral type B4; temperature of star 2 taken as the usual temperature of a star of "
         "spectral type F5; mass ratio, inclination and pole radius of star 1 taken as the "
         "median of the 17 nearest systems of this list that have published values"},
        {0, ""},
        {325, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AtlasTooltip(c.index), c.text) << "index " << c.index;
}

// The words the tooltips use for the value codes of the notes.
const char* valueWords(const std::string& code) {
    // The codes are matched with their case, as in the CSV header: q, incl, r1 and r2 in small
    // letters, T1 and T2 with a capital. T2 has no test of its own; whatever is not matched above
    // gets its words.
    if (code == "q") return "mass ratio";
    if (code == "incl") return "inclination";
    if (code == "r1") return "pole radius of star 1";
    if (code == "r2") return "pole radius of star 2";
    if (code == "T1") return "temperature of star 1";
    return "temperature of star 2";
}

TEST(AtlasTooltip, EveryEntryGetsTheTextOfItsProvenance) {
    const auto& rows = csvRows();
    // The second condition stops the loop at the end of a short or unreadable CSV instead of
    // reading past it. The number of rows itself is asserted in EqualsTheProjectCsvRowByRow.
    for (int i = 1; i <= 324 && i < static_cast<int>(rows.size()); ++i) {
        // Column 8 is the provenance and selects the branch below, so the expected wording follows
        // from the CSV and not from the compiled table.
        const std::string& provenance = rows[i][8];
        const std::string tip = AtlasTooltip(i);
        SCOPED_TRACE("index " + std::to_string(i) + ": " + tip);
        if (provenance == "fixed") {
            EXPECT_EQ(tip, "Catalogue values of this atlas");
        } else if (provenance == "stand-in") {
            EXPECT_EQ(tip, "No published solution found: values typical of neighbouring systems");
        } else if (provenance == "published" || provenance == "derived") {
            std::string prefix = provenance == "published"
                                     ? "Published solution: "
                                     : "Partly computed from published masses, radii and period: ";
            // Searching backwards from position 0 can match only at the very start, so the result
            // is 0 when the text begins with the prefix and npos otherwise.
            ASSERT_EQ(tip.rfind(prefix, 0), 0u);
            EXPECT_GT(tip.size(), prefix.size() + 10);  // a citation follows
            // None of these fragments may occur anywhere in the text, inside a longer word
            // included. The search respects case.
            for (const char* copyDetail : {"GitHub", "@", "://", "copy", "mirror", ".com", ".org"})
                EXPECT_EQ(tip.find(copyDetail), std::string::npos) << copyDetail;
        } else {
            // This branch takes every word not handled above, so a provenance that is new to the
            // catalogue fails here until it is given a branch of its own.
            ASSERT_EQ(provenance, "estimated");
            ASSERT_EQ(tip.rfind("Partly estimated: ", 0), 0u);
            // Every value the notes' summary marks as estimated is named.
            const std::string& notes = rows[i][10];
            // The summary is taken to run from this label to the end of the notes. The 18 added
            // below is the length of the label with its closing blank, so the two must change
            // together.
            std::size_t at = notes.find("status per value: ");
            ASSERT_NE(at, std::string::npos);
            std::istringstream summary(notes.substr(at + 18));
            std::string item;
            // Splits the summary at commas. Given "q=pub, incl=est", the second item is "
            // incl=est"; its leading blank has to go first, or the code before the equals sign
            // would not match in valueWords.
            while (std::getline(summary, item, ',')) {
                while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                std::size_t eq = item.find('=');
                // Only the three letters after the equals sign count, so a longer word that begins
                // with est is accepted too. Items without an equals sign are passed over. For
                // "incl=est" the tooltip must contain "inclination".
                if (eq != std::string::npos && item.substr(eq + 1, 3) == "est") {
                    EXPECT_NE(tip.find(valueWords(item.substr(0, eq))), std::string::npos) << item;
                }
            }
        }
    }
}

// ---- The generator refuses a damaged catalogue -------------------------------------------
// atlas_gen is built beside this test program; it is run on small damaged files.

std::filesystem::path generatorPath() { return besideTestProgram("atlas_gen"); }

struct GeneratorRun {
    // The value of std::system as returned, which on Linux is a wait status and not the exit code:
    // an exit with 1 arrives as 256. The tests therefore only ask whether it is 0.
    int status;
    std::string message;
    // Whether table.cpp exists after the run. It speaks for this run alone because runGenerator
    // deletes the file beforehand.
    bool wroteTable;
};

// Writes csv into dir, runs the generator on it through the shell and collects the outcome. The
// file names are the same at each call, so runs that share a dir must follow one another.
GeneratorRun runGenerator(const std::filesystem::path& dir, const std::string& csv) {
    const auto in = dir / "atlas.csv", out = dir / "table.cpp", err = dir / "stderr.txt";
    // A table left by an earlier run, such as the successful one, would otherwise make a refusal
    // look as if it had written output. Removing a file that is not there is no error.
    std::filesystem::remove(out);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator opens it.
    std::ofstream(in, std::ios::binary) << csv;
    // Single quotes keep blanks and dollar signs in the paths from the shell. A single quote
    // within a path would end the quoting early, which is why the test skips when the generator's
    // path has one.
    std::string command = "'" + generatorPath().string() + "' '" + in.string() + "' '" +
                          out.string() + "' 2> '" + err.string() + "'";
    int status = std::system(command.c_str());
    std::ifstream e(err);
    std::string message((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    return {status, message, std::filesystem::exists(out)};
}

// Runs the real generator, first on the intact catalogue and then on small damaged ones. Each
// refusal must show three things together: a non-zero status, a message naming the fault, and no
// table file.
TEST(AtlasGenerator, RefusesADamagedCatalogueWithAClearMessage) {
    const auto gen = generatorPath();
    if (gen.empty() || !std::filesystem::exists(gen) ||
        gen.string().find('\'') != std::string::npos)
        GTEST_SKIP() << "atlas_gen not found beside the test program";
    // The process number keeps test programs that run at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("atlas_gen_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    std::string good;
    {
        std::ifstream in(besideTestProgram("atlas.csv"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The control run: it shows that the command works and that the full catalogue is accepted,
    // without which a failure in the cases below could have any cause.
    GeneratorRun ok = runGenerator(dir, good);
    EXPECT_EQ(ok.status, 0) << ok.message;
    EXPECT_TRUE(ok.wroteTable);

    const std::string header = "index,name,q,incl,r1,r2,T1,T2,provenance,source,notes\n";
    // A valid first entry. The comma at its end matters: it opens the eleventh field, the notes,
    // which is empty. The same line without it has 10 fields, which is one of the cases below.
    const std::string row1 = "1,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,fixed,src,\n";
    struct Case {
        std::string csv;
        const char* expected;  // part of the message
    } cases[] = {
        {"", "empty"},
        {"index,name,q\n" + row1, ":1: error: the header"},
        {header + "1,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,fixed,src\n",
         ":2: error: expected 11 fields, found 10"},
        {header + "1,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,fixed,\"src,\n", "not closed"},
        // Text after a closing quote is kept, here making the provenance wrong.
        {header + "1,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,\"fixed\"x,src,\n",
         "provenance \"fixedx\""},
        {header + "1,44i Boo (3),1.997,70.9,0.297,0.412,58OO,5553,fixed,src,\n",
         ":2: error: T1 \"58OO\" is not"},
        {header + "1,44i Boo (3),1.997,,0.297,0.412,5800,5553,fixed,src,\n", "incl \"\" is not"},
        {header + "1,44i Boo (3),1.997,inf,0.297,0.412,5800,5553,fixed,src,\n",
         "incl \"inf\" is not"},
        {header + "1,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,guessed,src,\n",
         "provenance \"guessed\""},
        {header + "2,44i Boo (3),1.997,70.9,0.297,0.412,5800,5553,fixed,src,\n",
         "index \"2\" where 1"},
        {header + row1 + "2,44i Boo (3),1,1,0.1,0.1,1,1,fixed,src,\n",
         ":3: error: the name \"44i Boo (3)\" repeats"},
        {header + row1, "needs 324 entries, the file has 1"},
    };
    for (const Case& c : cases) {
        GeneratorRun run = runGenerator(dir, c.csv);
        EXPECT_NE(run.status, 0) << c.expected;
        // Only a part of the message is compared, so the path and the rest of the wording may
        // vary. On failure the whole message is printed to show what was said instead.
        EXPECT_NE(run.message.find(c.expected), std::string::npos) << run.message;
        EXPECT_FALSE(run.wroteTable) << c.expected;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
