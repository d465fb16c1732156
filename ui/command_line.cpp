/*
 * Turns the words of a command line into a CommandRequest, or into one error text that says what
 * is wrong, and supplies the help texts and the atlas catalogue as CSV. ParseCommandLine hands the
 * work to a Reader, which takes the command first and then tries each option as a system option,
 * as an option of the observer's commands and as an option of the remaining commands, and finally
 * checks what the command still lacks. Name tables translate short aliases into control names. No
 * control is touched here: system options are recorded in the order typed.
 */
#include "ui/command_line.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "atlas/atlas_data.h"
#include "core/number_format.h"
#include "photometry/filters.h"
#include "photometry/grid_search.h"
#include "photometry/passbands.h"

namespace orv {
namespace {

// One row of a name table: the short name a user may type and the full name it stands for. In
// GridAliases the second column holds the name of a search parameter, not of a control.
struct Alias {
    const char* alias;
    const char* control;
};

// The boxes a command line may type into: every parameter box of the panel
// and of the star-spot group. The aliases are the short names of the help.
constexpr Alias BoxAliases[] = {
    {"incl", "txtIota"},       {"q", "Qratio"},           {"r1", "txtRadius1"},
    {"r2", "txtRadius2"},      {"t1", "txtTemp1"},        {"t2", "txtTemp2"},
    {"limb1", "txtLimb1"},     {"limb2", "txtLimb2"},     {"lat", "txtN1"},
    {"gamma", "txtGamma"},     {"zoom", "txtZoom"},       {"step", "txtAnimSpeed"},
    {"period", "txtRotPer"},   {"spot-temp", "txtTempSpot1"}, {"spot-lat", "txtSpotLat1"},
    {"spot-radius", "txtRadSpot1"},
    // The "Precise Photometry" group: the laws are lists, the rest boxes.
    {"law1", "cmbLaw1"},       {"law2", "cmbLaw2"},       {"ld1b", "txtLimbB1"},
    {"ld2b", "txtLimbB2"},     {"beta1", "txtBeta1"},     {"beta2", "txtBeta2"},
    {"albedo1", "txtAlbedo1"}, {"albedo2", "txtAlbedo2"}, {"l3", "txtThirdLight"},
    {"precision", "txtPrecision"},
};
// Parameter boxes without a short alias, accepted by their full name alone. ParameterBoxName looks
// here besides BoxAliases, so a box in neither table is refused by --set.
constexpr const char* OtherBoxes[] = {"txtEta", "txtSpotLon1"};

// The check boxes a command line may set. Those that start a process of their
// own (Animate, the two kinds of saving, the comparison, the search) are the
// commands' business.
constexpr Alias CheckAliases[] = {
    {"tidal", "chkSpherical"},  {"star2", "TwoStarsCheck"},      {"neck", "chkNeck"},
    {"auto", "chkAuto"},        {"stefan", "chkStefan"},         {"granulation", "chkGran"},
    {"similar-areas", "chkSimAreas"}, {"spot", "chkSpot1"},      {"photometry", "chkPhotometry"},
    {"precise", "chkPrecise"},  {"reflection", "chkReflection"},
    {"magnitudes", "chkMag"},
};

// Short names for the search parameters. GridParameterName returns the right-hand text just as it
// does a preset's name, so the spelling here has to stay that of GridPresets.
constexpr Alias GridAliases[] = {
    {"incl", "Inclination"},   {"q", "Mass Ratio"},         {"r1", "Pole Radius #1"},
    {"t1", "Temperature #1"},  {"t2", "Temperature #2"},
};

// Compares byte by byte after lowering each one, so "tess" equals "TESS". The cast to unsigned
// char is needed because std::tolower is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) !=
            std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// Looks a name up by either column and gives the full name: "incl" and "txtIota" both give
// "txtIota". The comparison is exact, so "Incl" finds nothing. An empty result means unknown,
// which is why no row may have an empty second column. The array is taken by reference so that its
// length N is deduced and the range loop can run over it.
template <std::size_t N>
std::string resolve(const Alias (&table)[N], const std::string& name) {
    for (const Alias& a : table)
        if (name == a.alias || name == a.control) return a.control;
    return {};
}

// Pairs the word typed for a command with its enumerator. The table below is read in both
// directions, by commandFrom from word to value and by commandName from value to word.
struct CommandName {
    const char* name;
    Command command;
};
// A new command needs a row here to be recognised, a case in CommandHelp, and its enumerator in
// the allowed lists of the options it shares; what it cannot do without belongs in checkRequired.
constexpr CommandName Commands[] = {
    {"report", Command::Report},   {"render", Command::Render}, {"lightcurve", Command::LightCurve},
    {"compare", Command::Compare}, {"grid", Command::Grid},     {"atlas", Command::Atlas},
    {"fold", Command::Fold},       {"fit", Command::Fit},
};

// Gives the typed word back for error messages. A value without a row, such as Command::None,
// gives an empty text; the messages that use it are built after commandFrom has set a command from
// the table.
const char* commandName(Command c) {
    for (const CommandName& n : Commands)
        if (n.command == c) return n.name;
    return "";
}

// Reads the arguments one by one; every option names the values it takes.
class Reader {
public:
    // Keeps references and copies nothing, so the arguments, the request and the error text must
    // outlive the reader. ParseCommandLine uses it as a temporary within one expression, which
    // satisfies that.
    Reader(const std::vector<std::string>& args, CommandRequest& r, std::string& error)
        : args_(args), r_(r), error_(error) {}

    // Returns true when the request can be used, and false with error_ set otherwise. The command
    // has to be known before the first option is read, because the option readers check whether an
    // option belongs to it.
    bool run() {
        if (args_.empty()) return fail("no command given (try 'orvande --help')");
        const std::string& first = args_[0];
        if (first == "--help" || first == "-h" || first == "help") {
            r_.help = true;
            // "help grid" sets the command as "grid --help" does, and an unknown word after help
            // is reported like an unknown command. Words after the second are not read.
            if (first == "help" && args_.size() > 1) return commandFrom(args_[1]);
            return true;
        }
        if (!commandFrom(first)) return false;
        // The loop has no step of its own: pos_ moves past the option here and past each of its
        // values inside value(). For "--phase 90 -o a.png" it stands at 1, 3 and then 5, where
        // reading ends.
        for (pos_ = 1; pos_ < args_.size();) {
            const std::string option = args_[pos_++];
            // Help ends the reading at once and skips checkRequired, so "grid --help" succeeds
            // without the options that grid needs. A mistake further left has already been
            // reported by then.
            if (option == "--help" || option == "-h") {
                r_.help = true;
                return true;
            }
            // readSystemOption returns true for an option that was its own but wrong, so its
            // result alone does not tell success. The test of error_ after this statement catches
            // that case; readCommandOption is asked only about options that are not system
            // options.
            if (!readSystemOption(option) && error_.empty() && !readCommandOption(option))
                return false;
            if (!error_.empty()) return false;
        }
        return checkRequired();
    }

private:
    // Sets the message and returns false, so that a reader can end with "return fail(...)" in one
    // step. The text must not be empty, because run() takes a non-empty error_ as the sign of
    // failure.
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // Matches the command word exactly, case included. A word that starts with '-' gets its own
    // message, since it is more likely an option typed before the command than a misspelt command.
    bool commandFrom(const std::string& name) {
        for (const CommandName& n : Commands)
            if (name == n.name) {
                r_.command = n.command;
                return true;
            }
        if (!name.empty() && name[0] == '-')
            return fail("'" + name + "' comes before a command; the command goes first (try 'orvande --help')");
        return fail("unknown command '" + name + "' (try 'orvande --help')");
    }

    // The next argument of the option, or an error naming what it wants.
    bool value(const std::string& option, const char* what, std::string& out) {
        // The next argument is taken whatever it looks like, so that values beginning with '-' can
        // be given, as in "--phase -30" or "-o -". Options with optional values, as in
        // gridParameter, must therefore look ahead before they call this.
        if (pos_ >= args_.size()) return fail(option + " needs " + what);
        out = args_[pos_++];
        return true;
    }

    // The next argument as NAME=TEXT, split at its first '='.
    bool assignment(const std::string& option, const char* form, std::string& name, std::string& text) {
        std::string v;
        if (!value(option, form, v)) return false;
        // Later '=' signs stay in the text: "txtN1=a=b" gives the name "txtN1" and the text "a=b".
        // An empty text is accepted here, which lets "--set albedo1=" empty a box; an empty name
        // passes too and is then refused by the table lookup of the caller.
        const std::size_t eq = v.find('=');
        if (eq == std::string::npos) return fail(option + " wants " + form + ", not '" + v + "'");
        name = v.substr(0, eq);
        text = v.substr(eq + 1);
        return true;
    }

    // The finiteness test comes on top of the parse so that an infinity or a NaN cannot reach the
    // request, where comparisons such as "greater than 0" would let an infinity through.
    bool number(const std::string& option, const std::string& text, double& out) {
        if (!parseStrict(text, out) || !std::isfinite(out))
            return fail(option + " wants a number, not '" + text + "'");
        return true;
    }

    // Accepts whole values from low to high, both included. A NaN fails because it differs from
    // its own floor, and an infinity fails the range test, so no separate finiteness test is
    // needed. The range is checked before the cast, because converting a double that does not fit
    // into a long is undefined.
    bool wholeNumber(const std::string& option, const std::string& text, long low, long high, long& out) {
        double v = 0;
        if (!parseStrict(text, v) || v != std::floor(v) || v < low || v > high)
            return fail(option + " wants a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + text + "'");
        out = static_cast<long>(v);
        return true;
    }

    // True when the option is a system option (read, or failed with error_ set).
    bool readSystemOption(const std::string& option) {
        // run() has already stepped past the option, so its own position is one back. It is kept
        // to copy the option together with its values once they have been read.
        const std::size_t start = pos_ - 1;
        // A system option that is wrong: handled, with the reason in error_.
        auto wrong = [this](const std::string& why) {
            fail(why);
            return true;
        };
        // Filled locally and appended after every check has passed, so an option that turns out
        // wrong leaves nothing in the request's list.
        SystemOption o;
        std::string v;
        if (option == "--atlas") {
            o.kind = SystemOption::Kind::Atlas;
            if (!value(option, "an atlas name or index", o.value)) return true;
        } else if (option == "--star") {
            o.kind = SystemOption::Kind::Star;
            if (!value(option, "a star-parameter file", o.value)) return true;
        } else if (option == "--set") {
            o.kind = SystemOption::Kind::Set;
            std::string box;
            if (!assignment(option, "BOX=TEXT", box, o.value)) return true;
            // The full control name is stored, whichever form was typed: "--set incl=80" is
            // recorded as "txtIota" with the text "80". The text is not checked here, except for
            // the limb laws below.
            o.name = ParameterBoxName(box);
            if (o.name.empty())
                return wrong("--set: '" + box + "' is not a parameter box or alias (see 'orvande --help')");
            // The two laws are chosen from lists, so the text is replaced by the exact entry name:
            // "--set law1=sqrt" is recorded as "cmbLaw1" with "Square Root". An unknown law is
            // refused here, before any command runs.
            if (o.name.starts_with("cmbLaw")) {
                o.value = LimbLawName(o.value);
                if (o.value.empty())
                    return wrong("--set " + box + " wants linear, quadratic, square-root or power-2");
            }
        } else if (option == "--check") {
            o.kind = SystemOption::Kind::Check;
            std::string box, state;
            if (!assignment(option, "NAME=on|off", box, state)) return true;
            // CheckAliases decides which check boxes are open to the command line. A box left out
            // of that table is refused even by its full name.
            o.name = CheckBoxName(box);
            if (o.name.empty())
                return wrong("--check: '" + box + "' is not a check box or alias (see 'orvande --help')");
            if (state != "on" && state != "off")
                return wrong("--check " + box + " wants on or off, not '" + state + "'");
            o.on = state == "on";
        } else if (option == "--mode") {
            o.kind = SystemOption::Kind::Mode;
            if (!value(option, "paint, dots or grid", v)) return true;
            // The mode is recorded as the name of the control that stands for it, so "--mode dots"
            // becomes "chkDots"; value and on keep their defaults.
            if (v == "paint") o.name = "chkPaint";
            else if (v == "dots") o.name = "chkDots";
            else if (v == "grid") o.name = "chkGrid";
            else return wrong("--mode wants paint, dots or grid, not '" + v + "'");
        } else if (option == "--filter") {
            o.kind = SystemOption::Kind::Filter;
            if (!value(option, "RGB, LRGB, L, R, G or B", v)) return true;
            // Both tables are searched without regard to case, and what gets stored is the table's
            // own spelling rather than the typed one, so "tess" is kept as passbandName spells it.
            // An empty value after both loops means that neither table knew the name.
            for (const Filter& f : Filters)
                if (equalsIgnoringCase(v, f.Text)) o.value = f.Text;
            for (Passband band : AllPassbands)
                if (equalsIgnoringCase(v, passbandName(band))) o.value = passbandName(band);
            if (o.value.empty())
                return wrong("--filter wants RGB, LRGB, L, R, G, B or a passband (\"Johnson V\", \"TESS\", ...), not '" + v + "'");
        } else if (option == "--size") {
            o.kind = SystemOption::Kind::Size;
            if (!value(option, "WIDTHxHEIGHT", v)) return true;
            if (!readSize(v, o.width, o.height))
                return wrong("--size wants WIDTHxHEIGHT in pixels, each from 100 to 10000 (such as 1026x704), not '" + v + "'");
        } else {
            return false;
        }
        // Options are appended, not merged, so their order and repetitions survive: setting the
        // same box twice gives two entries, and whoever applies them in order ends with the
        // second.
        r_.options.push_back(o);
        // The same option is kept a second time as typed, from start up to but not including pos_.
        // "--set incl=80" adds the two words "--set" and "incl=80", so a command line with the
        // same system options can be put together from systemArgs.
        r_.systemArgs.insert(r_.systemArgs.end(), args_.begin() + static_cast<long>(start),
                             args_.begin() + static_cast<long>(pos_));
        return true;
    }

    // Splits at the first 'x', so "1026x704" gives 1026 and 704, while "1026x704x2" fails because
    // "704x2" is not all digits. The width may be written even when the height is wrong; the
    // caller then drops the whole option.
    static bool readSize(const std::string& v, int& w, int& h) {
        const std::size_t x = v.find('x');
        if (x == std::string::npos) return false;
        // Digits only, which rules out signs, blanks and decimal points, and at most five of them,
        // so std::stoi can neither throw nor overflow. The limits 100 and 10000 are both accepted.
        auto whole = [](const std::string& t, int& out) {
            if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
                return false;
            out = std::stoi(t);
            return out >= 100 && out <= 10000;
        };
        return whole(v.substr(0, x), w) && whole(v.substr(x + 1), h);
    }

    // Reads the three forms of a search parameter: NAME alone, NAME around [STEPS], and NAME FROM
    // TO STEPS. The numbers are parsed only to check them; the request keeps the typed texts. A
    // name that is filled in also marks the parameter as given, which checkRequired relies on.
    bool gridParameter(const std::string& option, GridParameterRequest& p) {
        std::string name;
        if (!value(option, "NAME FROM TO STEPS", name)) return false;
        p.Name = GridParameterName(name);
        if (p.Name.empty())
            return fail(option + ": '" + name +
                        "' is not a search parameter (Inclination, Mass Ratio, Pole Radius #1, "
                        "Temperature #1, Temperature #2, or incl, q, r1, t1, t2)");
        double from = 0, to = 0;
        long steps = 0;
        // No range (the next argument is another option, or none): around the system.
        if (pos_ >= args_.size() || (args_[pos_].rfind('-', 0) == 0 && !parseStrict(args_[pos_], from))) {
            p.Around = true;
            return true;
        }
        if (args_[pos_] == "around") {
            p.Around = true;
            ++pos_;
            // STEPS is optional after "around", so the next word is taken only if it is a number.
            // "around 12" takes 12 and "around --p2" leaves the option for run(). "around 2.5" is
            // taken as STEPS and then refused, because it is not whole.
            if (pos_ < args_.size() && parseStrict(args_[pos_], from))
                return value(option, "STEPS", p.Steps) &&
                       wholeNumber(option + " STEPS", p.Steps, 1, MaxGridSteps, steps);
            return true;
        }
        // The chain stops at the first failure, so error_ names the first value that is missing or
        // wrong. Each text must be read before it is checked, which makes the order of the
        // operands matter.
        if (!value(option, "NAME FROM TO STEPS", p.From) || !number(option + " FROM", p.From, from) ||
            !value(option, "NAME FROM TO STEPS", p.To) || !number(option + " TO", p.To, to) ||
            !value(option, "NAME FROM TO STEPS", p.Steps) ||
            !wholeNumber(option + " STEPS", p.Steps, 1, MaxGridSteps, steps))
            return false;
        // Both ends finite, but their distance not: no step could be taken.
        if (!std::isfinite(to - from))
            return fail(option + ": the range from " + p.From + " to " + p.To +
                        " is too large to be divided into steps");
        return true;
    }

    // Callers put this first in their && chains, so that an option of another command is reported
    // as such before its value is asked for. The message names the command in use and points to
    // its help.
    bool allowed(std::initializer_list<Command> commands, const std::string& option) {
        for (Command c : commands)
            if (r_.command == c) return true;
        return fail("'" + option + "' is not an option of '" + commandName(r_.command) +
                    "' (try 'orvande " + commandName(r_.command) + " --help')");
    }

    // The options of the observer's commands; false when the option is none of
    // them (handled stays false) or is wrong (error_ set).
    bool readObserverOption(const std::string& option, bool& handled) {
        using C = Command;
        // An alias for the part of the request shared by fold and fit; grid uses its measure, map
        // and tidy fields as well.
        ObserverRequest& o = r_.observer;
        std::string v;
        handled = true;
        const std::initializer_list<C> folding = {C::Fold, C::Fit};
        // For fold, the first word that is neither an option nor a value is the input file, and it
        // may stand anywhere after the command. Once input is filled, a second such word falls
        // through every branch and is reported as an unknown option.
        if (r_.command == C::Fold && !option.empty() && option[0] != '-' && o.input.empty()) {
            o.input = option;
        } else if (option == "--period") {
            if (!allowed(folding, option) || !value(option, "DAYS", v) || !number(option, v, o.periodDays)) return false;
            if (!(o.periodDays > 0)) return fail("--period wants a positive number of days, not '" + v + "'");
            // Recorded separately because checkRequired must know whether the user typed a period,
            // whatever the default of periodDays is. The epoch is marked the same way, since any
            // finite number can be an epoch.
            o.periodGiven = true;
        } else if (option == "--epoch") {
            if (!allowed(folding, option) || !value(option, "T0", v) || !number(option, v, o.epoch)) return false;
            o.epochGiven = true;
        } else if (option == "--find-period") {
            if (!allowed(folding, option)) return false;
            o.findPeriod = true;
        } else if (option == "--min-period" || option == "--max-period") {
            // The reference picks the field to fill, so both ends share one set of checks. Whether
            // the minimum lies below the maximum is left to checkRequired, because the two may
            // come in either order.
            double& d = option == "--min-period" ? o.minPeriodDays : o.maxPeriodDays;
            if (!allowed(folding, option) || !value(option, "DAYS", v) || !number(option, v, d)) return false;
            if (!(d > 0)) return fail(option + " wants a positive number of days, not '" + v + "'");
        } else if (option == "--bins") {
            if (!allowed(folding, option) || !value(option, "N", v) ||
                !wholeNumber(option, v, 2, 5000, o.bins))
                return false;
        } else if (option == "--time-column" || option == "--value-column" || option == "--error-column") {
            // The column is kept as text, whether it was typed as a header name or as a number;
            // nothing here looks at the data.
            std::string& c = option == "--time-column"    ? o.timeColumn
                             : option == "--value-column" ? o.valueColumn
                                                          : o.errorColumn;
            if (!allowed(folding, option) || !value(option, "a column name or number", c)) return false;
        } else if (option == "--flux" || option == "--magnitudes") {
            // Both options write the same field, so the later of the two on the command line
            // holds.
            if (!allowed(folding, option)) return false;
            o.unit = option == "--flux" ? "flux" : "mag";
        } else if (option == "--no-errors") {
            if (!allowed(folding, option)) return false;
            o.noErrors = true;
        } else if (option == "--free") {
            if (!allowed({C::Fit}, option) || !value(option, "NAME,NAME,...", v)) return false;
            // A repeated --free replaces the earlier list instead of adding to it.
            o.free.clear();
            // Cuts the list at its commas and drops empty parts. For "incl,,q" start runs 0, 5, 6
            // and 8: "incl" is stored, the empty part at 5 is skipped, "q" is stored, and 8 is
            // past the length 7. When no comma is left, find gives npos and std::min turns it into
            // the end of the text. An empty text stores nothing, which checkRequired then reports.
            for (std::size_t start = 0; start <= v.size();) {
                const std::size_t comma = std::min(v.find(',', start), v.size());
                if (comma > start) o.free.push_back(v.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (option == "--measure") {
            if (!allowed({C::Fit, C::Grid}, option) || !value(option, "relative-error, rms or chi2", o.measure))
                return false;
            if (o.measure != "relative-error" && o.measure != "rms" && o.measure != "chi2")
                return fail("--measure wants relative-error, rms or chi2, not '" + o.measure + "'");
        } else if (option == "--starts") {
            if (!allowed({C::Fit}, option) || !value(option, "K", v) || !wholeNumber(option, v, 1, 1000, o.starts))
                return false;
        } else if (option == "--seed") {
            // The upper limit of 2000000000 fits a long even where that has 32 bits, and a double
            // holds every whole number up to it exactly, so the checked value is the one stored.
            if (!allowed({C::Fit}, option) || !value(option, "a whole number", v) ||
                !wholeNumber(option, v, 0, 2000000000L, o.seed))
                return false;
        } else if (option == "--config") {
            if (!allowed({C::Fit}, option) || !value(option, "detached, semi-detached or contact", o.configuration))
                return false;
            if (o.configuration != "detached" && o.configuration != "semi-detached" && o.configuration != "contact")
                return fail("--config wants detached, semi-detached or contact, not '" + o.configuration + "'");
        } else if (option == "--passband") {
            if (!allowed({C::Fit}, option) || !value(option, "a band name", o.passband)) return false;
        } else if (option == "--resolution") {
            if (!allowed({C::Fit}, option) || !value(option, "N", v) || !wholeNumber(option, v, 1, 8, o.resolution))
                return false;
        } else if (option == "--model-phases") {
            if (!allowed({C::Fit}, option) || !value(option, "N", v) ||
                !wholeNumber(option, v, 16, 5000, o.modelPhases))
                return false;
        } else if (option == "--reflection") {
            if (!allowed({C::Fit}, option) || !value(option, "on or off", v)) return false;
            if (v != "on" && v != "off") return fail("--reflection wants on or off, not '" + v + "'");
            // The flag is stored in the negative, so "--reflection on" clears it again after an
            // earlier "off".
            o.noReflection = v == "off";
        } else if (option == "--uncertainties") {
            if (!allowed({C::Fit}, option) || !value(option, "curvature or profile", o.uncertainties)) return false;
            if (o.uncertainties != "curvature" && o.uncertainties != "profile")
                return fail("--uncertainties wants curvature or profile, not '" + o.uncertainties + "'");
        } else if (option == "--map") {
            if (!allowed({C::Grid}, option) || !value(option, "a .png file", o.map)) return false;
        } else if (option == "--tidy") {
            if (!allowed({C::Grid}, option)) return false;
            o.tidy = true;
        } else {
            // Returning true with handled false tells readCommandOption to go on with its own
            // options; false is reserved for an option that was recognised but wrong.
            handled = false;
        }
        return true;
    }

    // Reads the options left over by readSystemOption, the observer's first. This is the last
    // reader, so a word that matches nothing here ends as an unknown option.
    bool readCommandOption(const std::string& option) {
        using C = Command;
        std::string v;
        long n = 0;
        bool handled = false;
        if (!readObserverOption(option, handled)) return false;
        if (handled) return true;
        if (option == "--equator") {
            if (!allowed({C::Report}, option)) return false;
            r_.equator = true;
        } else if (option == "--phase") {
            if (!allowed({C::Render}, option) || !value(option, "DEGREES", v) ||
                !number(option, v, r_.phaseDegrees))
                return false;
            // Any finite angle, 0 included, is a valid phase, so no value of phaseDegrees could
            // show that the option was missing. checkRequired asks this flag instead.
            phaseGiven_ = true;
        } else if (option == "-o" || option == "--output") {
            if (!allowed({C::Render, C::LightCurve, C::Grid, C::Fold, C::Fit}, option) ||
                !value(option, "a file name", r_.output))
                return false;
            // An empty name is refused here because checkRequired takes an empty output to mean
            // that the option was not given.
            if (r_.output.empty()) return fail(option + " needs a file name");
        } else if (option == "--observed") {
            if (!allowed({C::Compare, C::Grid, C::Fit}, option) ||
                !value(option, "an observed light-curve file", r_.observed))
                return false;
        } else if (option == "--table") {
            if (!allowed({C::Compare}, option)) return false;
            r_.table = true;
        } else if (option == "--p1" || option == "--p2") {
            // --p1 and --p2 are read alike and differ only in the half of the request they fill.
            if (!allowed({C::Grid}, option) || !gridParameter(option, option == "--p1" ? r_.p1 : r_.p2))
                return false;
        } else if (option == "--jobs") {
            if (!allowed({C::Grid}, option) || !value(option, "a number of processes", v) ||
                !wholeNumber(option, v, 1, 256, n))
                return false;
            r_.jobs = static_cast<int>(n);
        } else if (option == "--worker") {
            // FIRST is read before LAST is checked, and the && chain keeps that order, so it can
            // serve as the lower limit of LAST: "--worker 5 3" is refused and "--worker 5 5" is
            // accepted.
            std::string a, b;
            if (!allowed({C::Grid}, option) || !value(option, "FIRST LAST", a) ||
                !wholeNumber(option, a, 0, 2000000000L, r_.workerFirst) ||
                !value(option, "FIRST LAST", b) ||
                !wholeNumber(option, b, r_.workerFirst, 2000000000L, r_.workerLast))
                return false;
        } else if (option == "--worker-out") {
            if (!allowed({C::Grid}, option) || !value(option, "a file name", r_.workerOut)) return false;
        } else if (option == "--worker-chunks") {
            if (!allowed({C::Grid}, option) || !value(option, "a number of workers", v) ||
                !wholeNumber(option, v, 1, 256, r_.workerJobs))
                return false;
        } else {
            return fail("unknown option '" + option + "' (try 'orvande " + commandName(r_.command) +
                        " --help')");
        }
        return true;
    }

    // Checks what can be judged only after all options are known: what is missing and what
    // excludes what. It runs once at the end of run(), so options may be typed in any order, and
    // the first failing rule gives the message.
    bool checkRequired() {
        const std::string c = commandName(r_.command);
        // A grid worker writes to its --worker-out file, so it is excused from -o. Fold and fit
        // need an output too, but ask for it further down with a message of their own.
        const bool needsOutput = r_.command == Command::Render || r_.command == Command::LightCurve ||
                                 (r_.command == Command::Grid && r_.workerOut.empty());
        if (needsOutput && r_.output.empty()) return fail(c + " needs -o FILE");
        if (r_.command == Command::Render) {
            if (!phaseGiven_) return fail("render needs --phase DEGREES");
            // Tested before the extension, because "-" has none and would otherwise get the less
            // helpful message about file types.
            if (r_.output == "-")
                return fail("render writes a .bmp or .png file; -o - (standard output) is for the "
                            "text outputs of lightcurve and grid");
            const std::string ext = extension(r_.output);
            if (!equalsIgnoringCase(ext, ".bmp") && !equalsIgnoringCase(ext, ".png"))
                return fail("render writes .bmp or .png files, not '" + r_.output + "'");
        }
        if ((r_.command == Command::Compare || r_.command == Command::Grid || r_.command == Command::Fit) &&
            r_.observed.empty())
            return fail(c + " needs --observed FILE");
        const ObserverRequest& o = r_.observer;
        if (r_.command == Command::Fold || r_.command == Command::Fit) {
            if (r_.command == Command::Fold && o.input.empty()) return fail("fold needs the FILE to fold");
            if (r_.command == Command::Fold && r_.output.empty()) return fail("fold needs -o FILE");
            // Finding the period also yields the epoch, so a typed value for either would
            // contradict the search.
            if (o.findPeriod && (o.periodGiven || o.epochGiven))
                return fail("--find-period and --period/--epoch exclude each other");
            if (o.epochGiven && !o.periodGiven) return fail("--epoch needs --period");
            // Only fold insists on a period. Fit may go without one, since its observed file can
            // already hold phases.
            if (r_.command == Command::Fold && !o.findPeriod && !o.periodGiven)
                return fail("fold needs --period P [--epoch T0] or --find-period");
            // Applies whether or not a search was asked for, and equal ends are refused too. Each
            // end is compared with the other's default when only one is typed: against the 10 days
            // named in the help, "--min-period 12" alone is refused.
            if (!(o.minPeriodDays < o.maxPeriodDays)) return fail("--min-period must be below --max-period");
        }
        if (r_.command == Command::Fit) {
            if (o.free.empty()) return fail("fit needs --free NAME,NAME,...");
            if (r_.output.empty()) return fail("fit needs -o FILE.json");
            if (r_.output == "-") return fail("fit writes its result and a curve file beside it; -o - is not possible");
        }
        if (r_.command == Command::Grid) {
            if (r_.p1.Name.empty()) return fail("grid needs --p1 NAME FROM TO STEPS (or --p1 NAME around)");
            if (r_.p2.Name.empty()) return fail("grid needs --p2 NAME FROM TO STEPS (or --p2 NAME around)");
            // Each != acts as an exclusive or, so the three worker options must be given together
            // or not at all. FIRST is read as 0 or more and the worker count as 1 or more, so
            // those values show that the options were typed.
            if ((r_.workerFirst >= 0) != !r_.workerOut.empty() || (r_.workerJobs > 0) != !r_.workerOut.empty())
                return fail("--worker, --worker-out and --worker-chunks go together");
        }
        return true;
    }

    // Gives the extension with its dot, or an empty text. The dot must come after the last slash
    // of either kind: "runs.v2/star" has none, while "runs.v2/star.PNG" gives ".PNG".
    static std::string extension(const std::string& path) {
        const std::size_t slash = path.find_last_of("/\\");
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
        return path.substr(dot);
    }

    const std::vector<std::string>& args_;
    CommandRequest& r_;
    std::string& error_;
    // Index of the next argument not yet read. It moves forward only, and everything before it
    // belongs to options already taken.
    std::size_t pos_ = 0;
    bool phaseGiven_ = false;
};

// Written by hand, not built from the tables. A new alias, check box, law or passband, or a
// changed limit in readSize, has to be entered here as well for the help to stay true.
constexpr const char* SystemHelp =
    "System options (any command), applied in the order given, as a user would:\n"
    "  --atlas NAME|INDEX     choose an atlas entry (its name as listed, or 1 to 324)\n"
    "  --star FILE            load a star-parameter file\n"
    "  --set BOX=TEXT         type TEXT into a parameter box (repeatable); BOX is the box's\n"
    "                         name (txtIota, Qratio, txtRadius1, txtEta, txtSpotLon1, ...) or\n"
    "                         incl, q, r1, r2, t1, t2, limb1, limb2, lat (latitude lines),\n"
    "                         gamma, zoom, step (animation step), period (rotation period),\n"
    "                         spot-temp, spot-lat, spot-radius; for the precise photometry\n"
    "                         law1, law2 (linear, quadratic, square-root, power-2), ld1b, ld2b\n"
    "                         (second limb-darkening coefficients), beta1, beta2 (gravity\n"
    "                         darkening), albedo1, albedo2 (empty: automatic), l3 (third light,\n"
    "                         fraction 0..<1), precision (grid resolution 1..8, default 2)\n"
    "  --check NAME=on|off    tick or clear a check box (repeatable); NAME is the box's name\n"
    "                         (chkSpherical, chkNeck, ...) or tidal, star2, neck, auto,\n"
    "                         stefan, granulation, similar-areas, spot, photometry, precise\n"
    "                         (Precise Photometry), reflection (its reflection, default on),\n"
    "                         magnitudes\n"
    "  --mode paint|dots|grid how the stars are drawn\n"
    "  --filter RGB|LRGB|L|R|G|B\n"
    "                         the photometric filter, or a passband of the precise photometry:\n"
    "                         \"Johnson U\", \"Johnson B\", \"Johnson V\", \"Cousins R\", \"Cousins I\",\n"
    "                         Kepler, TESS, \"Gaia G\", \"Gaia BP\", \"Gaia RP\", Bolometric\n"
    "  --size WxH             the window's size in pixels (default: the design size)\n";

// Shared by the help of fold and fit, the two commands that accept these options. The limits
// quoted here repeat those in readObserverOption.
constexpr const char* ObserverHelp =
    "Observations (fold, fit):\n"
    "  --period P, --epoch T0  fold with period P (days) and epoch T0 of primary minimum\n"
    "                          (default: found from the data)\n"
    "  --find-period           find the period (phase dispersion minimisation, checked at\n"
    "                          twice the best period) and the epoch\n"
    "  --min-period D, --max-period D  the search's range (default 0.1 to 10 days)\n"
    "  --bins N                average into N phase bins (2 to 5000)\n"
    "  --time-column C, --value-column C, --error-column C\n"
    "                          columns by header name or number (default: by name: time,\n"
    "                          JD, HJD, BJD, BTJD, MJD; mag or flux; err)\n"
    "  --flux, --magnitudes    the values' unit (default: from the column's name)\n"
    "  --no-errors             ignore an error column\n";

}  // namespace

// Expects the arguments without the program's name, so args[0] is the command. Both outputs are
// cleared first, so nothing from an earlier call remains. On false the request may be partly
// filled, and only the error text is meant to be used.
bool ParseCommandLine(const std::vector<std::string>& args, CommandRequest& request,
                      std::string& error) {
    request = CommandRequest{};
    error.clear();
    return Reader(args, request, error).run();
}

// The alias table is tried first, then the boxes known by full name alone. The result is empty for
// an unknown name, and callers take that as the refusal.
std::string ParameterBoxName(const std::string& name) {
    std::string control = resolve(BoxAliases, name);
    for (const char* other : OtherBoxes)
        if (name == other) control = other;
    return control;
}

// Lowers the letters and drops blanks, hyphens and underscores before comparing, so "Square Root",
// "square-root" and "SQUARE_ROOT" all become "squareroot". What is returned is the display name,
// which this function accepts again as input.
std::string LimbLawName(const std::string& name) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "linear") return "Linear";
    if (key == "quadratic") return "Quadratic";
    if (key == "squareroot" || key == "sqrt") return "Square Root";
    if (key == "power2") return "Power-2";
    return {};
}

// Takes an alias or a full name, matched with case: "tidal" and "chkSpherical" both give
// "chkSpherical", and "Tidal" gives an empty text.
std::string CheckBoxName(const std::string& name) { return resolve(CheckAliases, name); }

// The full names are matched without regard to case, since they are long and contain blanks, and
// come back in the spelling of the preset. The short aliases go through resolve and must match
// exactly.
std::string GridParameterName(const std::string& name) {
    for (const GridPreset& p : GridPresets)
        if (equalsIgnoringCase(name, p.Name)) return p.Name;
    return resolve(GridAliases, name);
}

// Builds the text for one command, or the general help for Command::None. The switch has no
// default, so a compiler that checks switches over enumerations can point to a command without a
// case.
std::string CommandHelp(Command command) {
    switch (command) {
        case Command::None:
            return std::string(
                       "Usage: orvande                      open the window\n"
                       "       orvande COMMAND [options]    run headless and exit\n"
                       "\n"
                       "Every command starts the program as usual (no display is needed),\n"
                       "applies the system options and then works through the window's own\n"
                       "procedures. Message boxes are answered OK or Yes; their texts go to\n"
                       "standard error.\n"
                       "\n"
                       "Commands:\n"
                       "  report      the captions, the Contact Neck box and the two lists\n"
                       "  render      the star view at an orbital phase, as BMP or PNG\n"
                       "  lightcurve  the light-curve file of a whole orbit\n"
                       "  compare     the relative error against an observed light curve\n"
                       "  grid        the differential-corrections grid search\n"
                       "  atlas       the catalogue as CSV\n"
                       "  fold        fold a time series on its period (typed or found)\n"
                       "  fit         fit the precise model to an observed light curve\n"
                       "\n") +
                   SystemHelp +
                   "\n"
                   "'orvande COMMAND --help' describes a command. Exit status: 0 done,\n"
                   "1 the program reported a failure, 2 the command line is wrong.\n";
        case Command::Report:
            // The conversion to std::string comes first because two string literals or pointers
            // cannot be joined with +; the same holds for the other cases that append a shared
            // block.
            return std::string(
                       "Usage: orvande report [system options] [--equator]\n"
                       "Prints the window caption, the captions of the two star frames, whether\n"
                       "\"Contact Neck\" is set, and the \"Roche Lobe\" and \"Current Parameters\"\n"
                       "lists, one item a line, as the window shows them after the last refresh.\n"
                       "  --equator   also the equator report of star 1 (Ctrl+E in the window)\n\n") +
                   SystemHelp;
        case Command::Render:
            return std::string(
                       "Usage: orvande render [system options] --phase DEGREES -o FILE\n"
                       "Draws the star view at the orbital phase DEGREES (90 is the primary\n"
                       "eclipse) and writes it to FILE, a .bmp or .png file.\n\n") +
                   SystemHelp;
        case Command::LightCurve:
            return std::string(
                       "Usage: orvande lightcurve [system options] -o FILE\n"
                       "Arms \"Save Light Curve\" and runs the orbit, one animation step after\n"
                       "another, until the light-curve file is complete; then writes it to FILE\n"
                       "(\"Phase, Red, Green, Blue, Luminance\", CR LF line ends); -o - writes it\n"
                       "to standard output. A progress bar goes to standard error when that is a\n"
                       "terminal.\n\n") +
                   SystemHelp;
        case Command::Compare:
            return std::string(
                       "Usage: orvande compare [system options] --observed FILE [--table]\n"
                       "Loads the observed light curve FILE (phase, value per line) with\n"
                       "\"Compute Light Curve Relative Error\" ticked and prints the label\n"
                       "\"Relative Error: ...\".\n"
                       "  --table     also the comparison table\n\n") +
                   SystemHelp;
        case Command::Grid:
            return std::string(
                       "Usage: orvande grid [system options] --observed FILE\n"
                       "                    --p1 NAME FROM TO STEPS --p2 NAME FROM TO STEPS\n"
                       "                    -o FILE [--jobs N]\n"
                       "Loads the observed curve, then runs the differential-corrections search:\n"
                       "parameter 1 down the rows, parameter 2 along the columns, STEPS\n"
                       "intervals each (1 to 32767). NAME is Inclination, \"Mass Ratio\",\n"
                       "\"Pole Radius #1\", \"Temperature #1\", \"Temperature #2\" or incl, q, r1,\n"
                       "t1, t2. --p1 NAME alone, or --p1 NAME around [STEPS], searches a window\n"
                       "about the system's value (as \" Around the System\" in the window:\n"
                       "inclination +-2.5 degrees, mass ratio +-20 %, radius +-0.05, temperatures\n"
                       "+-5 %, within the values the panel accepts; 10 steps unless given), and\n"
                       "prints the range to standard error. The error-grid file is written to\n"
                       "FILE (-o - for standard\n"
                       "output), which is checked before any work; a search that stops part-way\n"
                       "(an error, a failed worker, Ctrl+C) still writes its finished rows there.\n"
                       "A progress bar and a time estimate go to standard error when that is a\n"
                       "terminal.\n"
                       "  --jobs N    split the grid over N processes (default: the number of\n"
                       "              cores). Each process first sets and refreshes the points\n"
                       "              before its share, so that its first point starts from the\n"
                       "              same boxes as in one process; the hand-over is checked,\n"
                       "              and the file is the same as one process writes.\n"
                       "Under mpirun (mpirun -n R orvande grid ...) the grid is split the same\n"
                       "way over the R ranks, rank 0 writing the file; --jobs N then splits each\n"
                       "rank's share over N local processes (default 1, since mpirun already\n"
                       "puts a rank on each core; give such ranks their cores, for instance\n"
                       "with mpirun --map-by ppr:1:node --bind-to none). When a rank fails,\n"
                       "rank 0 names its share, keeps the finished points in FILE and stops.\n"
                       "  --worker FIRST LAST, --worker-out FILE, --worker-chunks JOBS\n"
                       "              used by --jobs for its worker processes\n\n") +
                   SystemHelp;
        case Command::Atlas:
            return "Usage: orvande atlas\n"
                   "Prints the catalogue of the 324 atlas systems as CSV with a header line:\n"
                   "index, name, mass ratio, inclination, radius 1, radius 2, T1, T2.\n";
        case Command::Fold:
            return std::string(
                       "Usage: orvande fold FILE [--period P [--epoch T0] | --find-period] [--bins N]\n"
                       "                    -o FOLDED.csv\n"
                       "Reads a time series (text or CSV, with or without a header, comma, tab or\n"
                       "blank separated; or a Kepler or TESS light-curve FITS file), folds it and\n"
                       "writes phase,magnitude lines that \"Load Light Curve...\" reads. Prints the\n"
                       "period, the epoch of primary minimum and the period search's peak list.\n") +
                   ObserverHelp;
        case Command::Fit:
            return std::string(
                       "Usage: orvande fit [system options] --observed FILE --free NAME,NAME,...\n"
                       "                   [--measure rms|chi2] [--starts K] [--seed S] -o RESULT.json\n"
                       "Fits the precise model, starting from the system in the panel, to the\n"
                       "observed curve (a phase,magnitude file, or a time series folded with the\n"
                       "options below). Writes the fitted values with their uncertainties (profile-\n"
                       "likelihood intervals unless --uncertainties curvature), the correlations\n"
                       "and the measure as JSON, and the model curve and residuals as RESULT.csv\n"
                       "beside it.\n"
                       "  --free LIST   of incl, q, r1, r2, fillout (contact pairs), t2, l3 (third\n"
                       "                light), phase (offset), albedo1, albedo2, beta1, beta2\n"
                       "  --measure     rms (default) or chi2 (weighted by the file's errors)\n"
                       "  --starts K    starts from K - 1 points of a coarse grid besides the panel's\n"
                       "                (under mpirun -n R the starts are split over the R ranks;\n"
                       "                the result is the same as in one process)\n"
                       "  --seed S      the seed of those points (default 1)\n"
                       "  --config detached|semi-detached|contact\n"
                       "                how the radii follow (default: from the system); a\n"
                       "                semi-detached pair keeps star 2 on its lobe\n"
                       "  --passband NAME  the band of the model (Kepler, TESS, Johnson V, ...;\n"
                       "                default: the filter's band)\n"
                       "  --resolution N   the model's surface grid, 1 (coarse, fast) to 8 (default 2)\n"
                       "  --model-phases N the model is computed at N phases and interpolated\n"
                       "                (16 to 5000, default 200)\n"
                       "  --reflection on|off  the reflection effect (default on)\n"
                       "  --uncertainties curvature|profile\n"
                       "                profile (default): profile-likelihood intervals, the others\n"
                       "                re-minimised (honest near a bound and in curved valleys; some\n"
                       "                hundreds of models more); curvature: of chi-squared at the\n"
                       "                minimum, scaled by the reduced chi-squared (quicker, too small\n"
                       "                where the valley is not quadratic)\n"
                       "Ctrl+C (SIGINT) or SIGTERM stops the fit and writes the best point so far.\n") +
                   ObserverHelp + "\n" + SystemHelp;
    }
    // Reached only for a value that matches none of the cases; the result is then an empty text.
    return {};
}

// Writes the header line and then one line for each system. The tables of the state are read from
// index 1 to AtlasCount inclusive, so the number printed is the one the catalogue itself uses, and
// with a count of 0 only the header is returned.
std::string AtlasCsv(const SimState& s) {
    std::string out = "index,name,mass ratio,inclination,radius 1,radius 2,T1,T2\n";
    for (int n = 1; n <= s.AtlasCount; ++n) {
        std::string name = s.AtlasName[n];
        // A name with a comma or a quote would break the columns, so it is put in quotes with each
        // inner quote doubled: A "B", C becomes "A ""B"", C". Other names are written as they are.
        if (name.find_first_of(",\"") != std::string::npos) {
            std::string quoted = "\"";
            for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            name = quoted + "\"";
        }
        out += std::to_string(n) + "," + name;
        // The order of this list has to match the header above, since nothing else ties a value to
        // its column.
        for (double v : {s.AtlasQ[n], s.AtlasIncl[n], s.AtlasR1[n], s.AtlasR2[n], s.AtlasT1[n],
                         s.AtlasT2[n]})
            out += "," + AtlasValueText(v);
        out += "\n";
    }
    return out;
}

}  // namespace orv
