#pragma once
// The one reader of comma-separated fields, shared by the observed-curve
// loader, the star-file loader and the atlas generator (a build-time tool, so
// this header stands alone: no library, only the standard one).
//
// Rules:
//   - a field ends at a comma or at a line end; a line end is LF, CR LF or a
//     CR alone (files from old Macintosh programs end lines with CR only);
//   - blanks (space, tab) before a field are skipped when the caller asks;
//   - a field that begins with a double quote runs to the closing quote; a
//     comma or a line end inside belongs to the field, and a doubled quote
//     inside stands for one quote;
//   - text after the closing quote, up to the delimiter, is kept and added to
//     the field: nothing of the file is lost (`"12"ab,` gives `12ab`). A quote
//     inside an unquoted field is an ordinary character;
//   - the end of the text ends the last field; a text that ends with a line end
//     has no empty field after it.
// A quote that is never closed runs to the end of the text; the reader says so
// (unclosedQuote): the observed-curve loader and the atlas generator refuse
// such a file, the star-file loader takes the field as it stands.
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

struct CsvField {
    std::string text;
    bool quoted = false;      // it began with a double quote
    bool endsRecord = false;  // a line end or the end of the text follows it
    int line = 1;             // the line it begins on, from 1
};

class CsvFieldReader {
public:
    explicit CsvFieldReader(std::string_view text, bool skipLeadingBlanks = true)
        : text_(text), skipBlanks_(skipLeadingBlanks) {}

    // The next field; false at the end of the text.
    bool next(CsvField& field) {
        field.text.clear();
        field.quoted = false;
        field.endsRecord = false;
        if (pos_ >= text_.size() && !pendingEmpty_) return false;
        pendingEmpty_ = false;
        if (skipBlanks_)
            while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        field.line = line_;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            field.quoted = true;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) {
                    unclosedQuote_ = true;
                    break;
                }
                const char c = text_[pos_++];
                if (c == '"') {
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        field.text += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (c == '\n' || (c == '\r' && !(pos_ < text_.size() && text_[pos_] == '\n'))) ++line_;
                field.text += c;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the delimiter.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r')
            field.text += text_[pos_++];
        if (pos_ >= text_.size()) {
            field.endsRecord = true;
            return true;
        }
        const char delimiter = text_[pos_++];
        if (delimiter == ',') {
            // A comma at the very end still has an (empty) field after it.
            if (pos_ >= text_.size()) pendingEmpty_ = true;
            return true;
        }
        if (delimiter == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ++line_;
        field.endsRecord = true;
        return true;
    }

    bool unclosedQuote() const { return unclosedQuote_; }
    // The line the reader has reached, from 1.
    int line() const { return line_; }

private:
    std::string_view text_;
    bool skipBlanks_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool unclosedQuote_ = false;
    bool pendingEmpty_ = false;
};

// The number (from 1) of the first line of a text longer than limit bytes,
// line ends as above; 0 when there is none.
inline int FirstLineLongerThan(std::string_view text, std::size_t limit) {
    int line = 1;
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            length = 0;
        } else if (++length > limit) {
            return line;
        }
    }
    return 0;
}

// A field as a message quotes it: at most about 60 characters, longer ones
// cut with "...", so that no message grows with what a file holds.
inline std::string QuotedForMessage(std::string_view field, std::size_t most = 60) {
    if (field.size() <= most) return std::string(field);
    std::size_t cut = most;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
    return std::string(field.substr(0, cut)) + "...";
}

}  // namespace orv
