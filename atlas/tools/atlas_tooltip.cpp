#include "atlas/tools/atlas_tooltip.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/blanks.h"
#include "core/number_format.h"

namespace orv {
namespace {

// ---- Text helpers ------------------------------------------------------------------

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isAlpha(char c) {
    return isLower(c) || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlnum(char c) {
    return isAlpha(c) || isDigit(c);
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// word occurs in s as a whole word (no letter right before or after it).
bool hasWord(std::string_view s, std::string_view word) {
    for (std::size_t at = s.find(word); at != std::string_view::npos; at = s.find(word, at + 1)) {
        bool before = at > 0 && isAlpha(s[at - 1]);
        bool after = at + word.size() < s.size() && isAlpha(s[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// "a", "a and b", "a, b and c".
std::string joinList(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) out += k + 1 == items.size() ? " and " : ", ";
        out += items[k];
    }
    return out;
}

// ---- Readable source -----------------------------------------------------------------
// A source names the publication first and then, often, where the copy that was
// read lives: ", copy GitHub gabdeevmaksim/WUMaCat data/WUMaCat.csv @0446eee",
// ", via GitHub ...", "(abstract, link.springer.com)", "(mirror ...)". A student
// needs the citation only, so parenthesised groups and comma or semicolon
// separated parts that point at a copy are left out.

// A web address or a file: a letter or digit, a point, then two lower-case
// letters ("aas.org", "en.wikipedia", "WUMaCat.csv"). Citations abbreviate with a
// point before a blank or a capital ("J. Astron. Space Sci.", "et al."), so they
// do not match.
bool hasAddress(std::string_view s) {
    if (contains(s, "://")) return true;
    for (std::size_t i = 1; i + 2 < s.size(); ++i)
        if (s[i] == '.' && isAlnum(s[i - 1]) && isLower(s[i + 1]) && isLower(s[i + 2])) return true;
    return false;
}

bool pointsAtCopy(std::string_view s) {
    return hasAddress(s) || contains(s, "GitHub") || hasWord(s, "copy") || hasWord(s, "copies") ||
           hasWord(s, "mirror");
}

// Leaves out every parenthesised group (nested groups included; a group that is
// never closed runs to the end) that points at a copy.
std::string dropCopyGroups(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '(') {
            out += s[i++];
            continue;
        }
        std::size_t j = i;
        int depth = 0;
        for (; j < s.size(); ++j) {
            if (s[j] == '(') ++depth;
            if (s[j] == ')' && --depth == 0) break;
        }
        std::size_t end = j < s.size() ? j + 1 : s.size();
        std::string_view group = s.substr(i, end - i);
        if (!pointsAtCopy(group)) out += group;
        i = end;
    }
    return out;
}

// Leaves out every part, between commas or semicolons outside parentheses and
// brackets, that points at a copy, together with the separator before it.
std::string dropCopyParts(std::string_view s) {
    std::string out;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        char c = i < s.size() ? s[i] : ',';
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if ((c == ',' || c == ';') && (depth == 0 || i == s.size())) {
            // part = separator before it (none for the first) + text
            std::string_view part = s.substr(start, i - start);
            std::string_view text = start > 0 ? part.substr(1) : part;
            if (!pointsAtCopy(text)) out += part;
            start = i;
        }
    }
    return out;
}

// Single blanks, none before a comma, semicolon, colon or point, and no
// separator or blank at either end.
std::string tidy(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        if ((c == ',' || c == ';' || c == ':' || c == '.') && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += c;
    }
    auto separatorOrBlank = [](char c) { return c == ' ' || c == ',' || c == ';' || c == ':'; };
    while (!out.empty() && separatorOrBlank(out.back())) out.pop_back();
    std::size_t lead = 0;
    while (lead < out.size() && separatorOrBlank(out[lead])) ++lead;
    return out.substr(lead);
}

std::string readableSource(std::string_view source) {
    return tidy(dropCopyParts(dropCopyGroups(source)));
}

// ---- Estimated values ----------------------------------------------------------------
// The notes of an estimated entry state each estimate as "<values> ESTIMATED
// <how>", where <values> is a comma list of the codes below, for instance
// "incl,r1,T1,T2 ESTIMATED as the median over the 25 nearest published rows".
// Clauses are separated by semicolons; a statement runs on over the clauses that
// follow it until one that begins with value codes again or the closing summary
// "status per value: q=pub, incl=est, ...".

struct ValueWords {
    const char* code;
    const char* words;  // as the parameter panel names the value
    const char* unit;   // appended to the number
};
constexpr ValueWords Values[] = {
    {"q", "mass ratio", ""},
    {"incl", "inclination", " degrees"},
    {"r1", "pole radius of star 1", ""},
    {"r2", "pole radius of star 2", ""},
    {"T1", "temperature of star 1", " K"},
    {"T2", "temperature of star 2", " K"},
};

double entryValue(const AtlasEntry& e, int k) {
    const double v[] = {e.q, e.incl, e.r1, e.r2, e.t1, e.t2};
    return v[k];
}

int valueIndex(std::string_view code) {
    for (int k = 0; k < 6; ++k)
        if (code == Values[k].code) return k;
    return -1;
}

// The value codes a clause begins with ("incl,r1 ESTIMATED ...", "r2 = ...",
// "r1: ..."), as indexes into Values; rest receives what follows them. Empty
// when the first word of the clause is not a list of codes.
std::vector<int> leadingCodes(std::string_view clause, std::string_view& rest) {
    std::size_t end = 0;
    while (end < clause.size() && clause[end] != ' ' && clause[end] != '=' && clause[end] != ':')
        ++end;
    std::vector<int> codes;
    std::string_view list = clause.substr(0, end);
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view code = list.substr(0, comma);
        if (!code.empty()) {
            int k = valueIndex(code);
            if (k < 0) return {};
            codes.push_back(k);
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    rest = trimBlanks(clause.substr(end));
    return codes;
}

std::vector<std::string_view> clausesOf(std::string_view notes) {
    std::vector<std::string_view> clauses;
    while (true) {
        std::size_t semi = notes.find(';');
        std::string_view c = trimBlanks(notes.substr(0, semi));
        if (!c.empty()) clauses.push_back(c);
        if (semi == std::string_view::npos) break;
        notes.remove_prefix(semi + 1);
    }
    return clauses;
}

// The whole number that follows marker in text, or an empty text.
std::string numberAfter(std::string_view text, std::string_view marker) {
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return {};
    std::string n;
    for (std::size_t i = at + marker.size(); i < text.size() && isDigit(text[i]); ++i) n += text[i];
    return n;
}

// The word that follows marker in text ("spectral type G2 -> ..." gives "G2").
std::string wordAfter(std::string_view text, std::string_view marker) {
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return {};
    std::string w;
    for (std::size_t i = at + marker.size();
         i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != ';' && text[i] != ')';
         ++i)
        w += text[i];
    return w;
}

// One estimate in plain words: the values it covers (indexes into Values, in
// panel order) and how they were obtained. Estimates whose "how" does not quote
// the values themselves are merged when they say the same.
struct Estimate {
    std::vector<int> codes;
    std::string how;
    bool quotesValues = false;
};

Estimate describeEstimate(const AtlasEntry& e, const std::vector<int>& codes,
                          std::string_view how) {
    Estimate est{codes, {}, false};
    std::vector<std::string> numbers;
    for (int k : codes) numbers.push_back(formatGeneral(entryValue(e, k)) + Values[k].unit);
    if (contains(how, "median")) {
        std::string n = numberAfter(how, "over the ");
        est.how = "taken as the median of the " + (n.empty() ? "" : n + " ") +
                  "nearest systems of this list that have published values";
    } else if (contains(how, "spectral type ")) {
        est.how = "taken as the usual temperature of a star of spectral type " +
                  wordAfter(how, "spectral type ");
    } else if (contains(how, "eclipse")) {
        est.how = "set to " + joinList(numbers) +
                  " so that the stars eclipse, as no published value was found";
        est.quotesValues = true;
    } else if (contains(how, "no published")) {
        est.how = "set to " + joinList(numbers) + ", as no published value was found";
        est.quotesValues = true;
    } else {
        est.how = "estimated";
    }
    return est;
}

void addEstimate(std::vector<Estimate>& list, Estimate est) {
    for (Estimate& other : list) {
        if (est.quotesValues || other.quotesValues || other.how != est.how) continue;
        for (int k : est.codes) other.codes.push_back(k);
        std::sort(other.codes.begin(), other.codes.end());
        other.codes.erase(std::unique(other.codes.begin(), other.codes.end()), other.codes.end());
        return;
    }
    list.push_back(std::move(est));
}

std::string estimatedText(const AtlasEntry& e) {
    std::vector<std::string_view> clauses = clausesOf(e.notes);
    std::vector<Estimate> estimates;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        std::string_view rest;
        std::vector<int> codes = leadingCodes(clauses[i], rest);
        if (codes.empty() || !startsWith(rest, "ESTIMATED")) continue;
        std::string how(rest.substr(9));
        for (std::size_t j = i + 1; j < clauses.size(); ++j) {
            std::string_view ignored;
            if (startsWith(clauses[j], "status per value") ||
                !leadingCodes(clauses[j], ignored).empty())
                break;
            how += "; ";
            how += clauses[j];
        }
        addEstimate(estimates, describeEstimate(e, codes, how));
    }
    if (estimates.empty()) {
        // No statement of how: name at least the values the summary marks "est".
        Estimate est{{}, "estimated", false};
        for (std::string_view c : clauses) {
            if (!startsWith(c, "status per value:")) continue;
            for (int k = 0; k < 6; ++k)
                if (contains(c, std::string(Values[k].code) + "=est")) est.codes.push_back(k);
        }
        if (!est.codes.empty()) estimates.push_back(est);
    }
    if (estimates.empty()) return "Partly estimated";
    std::string out = "Partly estimated: ";
    for (std::size_t n = 0; n < estimates.size(); ++n) {
        std::vector<std::string> words;
        for (int k : estimates[n].codes) words.push_back(Values[k].words);
        out += (n ? "; " : "") + joinList(words) + " " + estimates[n].how;
    }
    return out;
}

}  // namespace

std::string ComposeAtlasTooltip(const AtlasEntry& e) {
    switch (e.provenance) {
        case AtlasProvenance::Fixed:
            return "Catalogue values of this atlas";
        case AtlasProvenance::Published:
            return "Published solution: " + readableSource(e.source);
        case AtlasProvenance::Derived:
            return "Partly computed from published masses, radii and period: " +
                   readableSource(e.source);
        case AtlasProvenance::Estimated:
            return estimatedText(e);
        case AtlasProvenance::StandIn:
            return "No published solution found: values typical of neighbouring systems";
    }
    return {};
}

}  // namespace orv
