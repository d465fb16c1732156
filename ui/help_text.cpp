/*
 * Supplies the help panel's fixed lines, the wording of an error notice and the address of the
 * help link, all as plain std::string values with no widget involved; Qt serves only to join the
 * path and encode the URL.
 */
#include "ui/help_text.h"

#include <QDir>
#include <QUrl>

namespace orv {

const std::array<std::string, HelpLineCount>& HelpLines() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. A line beyond HelpLineCount does not compile, and a missing one leaves an empty
    // string at the end.
    static const std::array<std::string, HelpLineCount> lines = {
        "Inclinations are between 90\u00B0 for edge-on orbits and 0\u00B0 for face-on orbits.",
        "The mass ratio is the mass of star 2 divided by the mass of star 1.",
        "",
        "Star radii are relative to the stellar separations (0% to 100%).",
        "'Latitude Lines' are the number of lines from the equator to the pole.",
        "Limb darkening coefficients range from 0 to 1. ",
        "Stellar temperatures range from about 3000 K to 50,000 K.",
        "",
        "Orbit animation steps should be between 0\u00B0 and 20\u00B0.",
        "If 'Tidal Effects' is unchecked then the stars will be assumed to be spherical.",
        "When the Stefan-Boltzmann Law is applied some stars may not be visible",
        "if the temperature differences between the two stars is too great.",
        "The comma delimited output data file is saved to the application directory.",
        "and can be read with a spread sheet application or text viewer.",
        "",
    };
    return lines;
}

std::string ShowErrorText(long eNumber, const std::string& eDesc, const std::string& LastOP) {
    return eDesc + " (Error " + std::to_string(eNumber) + ") occured in procedure " + LastOP +
           ". \r\n\r\n";
}

std::string HelpLinkAddress(const std::string& configured, const std::string& programFolder) {
    if (!configured.empty()) return configured;
    const QString guide =
        QDir(QString::fromStdString(programFolder)).filePath("docs/user-guide.html");
    // Full encoding keeps the address readable as a URL when the folder name has blanks: each
    // becomes %20.
    return QUrl::fromLocalFile(guide).toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace orv
