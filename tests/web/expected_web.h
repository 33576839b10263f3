#pragma once

// The addresses and the referring page as users receive them, written out
// apart from the program's own builders, so that a change shows up as a
// failing test rather than silently changing what users see.

#include <string>

#include "web/web_addresses.h"

#define EXPECTED_SOFTWARE_PAGE "http://" DEVORA_MAKER_HOST "/software/Velloran_DEVORA"
constexpr char kExpectedHomePage[] = "http://" DEVORA_MAKER_HOST;
constexpr char kExpectedSoftwarePage[] = EXPECTED_SOFTWARE_PAGE;
constexpr char kExpectedUpdateCheck[] =
    EXPECTED_SOFTWARE_PAGE "\\version_checker.pl?version=Velloran_DEVORA v1.0.2.7";
constexpr char kExpectedDonation[] =
    "https://" DEVORA_PAYMENT_HOST "/cgi-bin/webscr?cmd=_xclick&business=" DEVORA_DONATION_EMAIL
    "&no_note=1&currency_code=GBP&tax=0&bn=PP-DonationsBF";
// The donation address as it stands in the page's HTML.
constexpr char kExpectedDonationInPage[] =
    "https://" DEVORA_PAYMENT_HOST "/cgi-bin/webscr?cmd=_xclick&amp;business=" DEVORA_DONATION_EMAIL
    "&amp;no_note=1&amp;currency_code=GBP&amp;tax=0&amp;bn=PP-DonationsBF";

constexpr char kExpectedPageFileName[] = "Velloran_DEVORA v1.0.2.7 - Internet Referrering Page.htm";

// `linkedAddress` is the address as it stands in the page (HTML-escaped).
inline std::string ExpectedPage(const std::string& linkedAddress, const char* lineEnd) {
    const std::string lines[] = {
        "<html>",
        "<head>",
        std::string("<title>") + kExpectedPageFileName + "</title>",
        "</head>",
        "",
        "<body>",
        "",
        "<font face=\"arial\" size=\"4\">",
        "",
        "Click to visit.....",
        "",
        "<br><br>",
        "",
        "<a href=\"" + linkedAddress + "\">" + linkedAddress + "</a><br><br>",
        "",
        "</font>",
        "",
        "<br><br>",
        "",
        "<table border=\"0\" width=\"400\">",
        "<td>",
        "<font face=\"arial\" size=\"2\">",
        "[<a href=\"http://" DEVORA_MAKER_HOST
        "\">Ostrevin</a> (and it's associates) cannot be held responsible for the content of "
        "linked internet sites/pages.",
        "The content of linked internet sites/pages is the property of their respective owners.]",
        "</font>",
        "</td>",
        "</table>",
        "",
        "</body>",
        "</html>",
    };
    static_assert(sizeof(lines) / sizeof(lines[0]) == 30, "the page has 30 lines");
    std::string page = lines[0];
    for (size_t i = 1; i < sizeof(lines) / sizeof(lines[0]); ++i) {
        page += lineEnd;
        page += lines[i];
    }
    return page;
}
