#include "herdnote/Script.hpp"

#include <array>

#include "herdnote/Wording.hpp"
#include "pages/BannerBox.hpp"
#include "pages/DrawnText.hpp"
#include "pages/PackedLines.hpp"
#include "pages/PageLine.hpp"
#include "pages/PromptTexts.hpp"

namespace herd::herdnote {
namespace {

constexpr Text kIdentity = drawnText("HERDAN40/HERDNOTE, 4.0a, 2005", 29, 0);
constexpr Text kModuleName = "HRNT40MM.TBC";
constexpr std::uint32_t kHandOverPosition = 1402;

// The later pages' prompt has one space fewer than the first page's.
constexpr Text kLaterContinuePrompt =
    drawnText("                                                     Key ENTER to continue", 74, 53);

constexpr std::int16_t kFormerLabelColumn = 6;

// Page 1: the title box in rows 2 to 11, the author block in rows 13 to 22;
// 22 line ends and the move after the top border bring the prompt to row 24.
constexpr auto kTitlePage = joinLines(
    std::array{
        blankLine(),
        BannerBox::borderRow(),
        BannerBox::framedRow(),
        BannerBox::framedRow(32, drawnText(" H E R D N O T E  ", 18, 1)),
        BannerBox::framedRow(),
        BannerBox::framedRow(33, drawnText("(4.0a  version)", 15, 0)),
        BannerBox::framedRow(),
        BannerBox::framedRow(13, drawnText("HERDNOTE  contains information on methods used in HERDAN", 56, 0)),
        BannerBox::framedRow(
            6, drawnText("software package for animal population health analyses and programming", 70, 0)),
        BannerBox::framedRow(),
        BannerBox::borderRow(),
        // The first line end closes the bottom border row; the second leaves
        // one blank row before the author block.
        blankLine(),
        blankLine(),
        textLine(wording::kAuthorLine, wording::kAuthorLineColumn),
        textLine(drawnText("Former:", 7, 0), kFormerLabelColumn),
    },
    textLines(wording::kFormerPosts, wording::kFormerPostsColumn), std::array{blankLine()});

constexpr Text kMoreInformation = drawnText("i) More information on HERDAN see in ", 37, 0);
// The web address is written right after the text that leads to it.
static_assert(kMoreInformation.size() + 1 == wording::kWebAddressColumn);

// Page 2: items a) to g), then i); there is no item h).
constexpr auto kInstructionsPage = joinLines(
    std::array{
        blankLine(),
        textLine(drawnText("I N F O R M A T I O N   AND  I N S T R U C T I O N S:", 53, 0)),
        // Ends with a space.
        textLine(drawnText("a) HERDNOTE describes methods - formulae, their components and calculation ", 75, 0)),
        textLine(drawnText("   procedures of indicators as well as results construction used in HERDAN", 74, 3)),
        textLine(drawnText("   software package for animal population health analyses and programming.", 74, 3)),
        textLine(drawnText("b) For generally known basic statistical methods are only mentioned", 67, 0)),
        textLine(drawnText("   the references to literature sources.", 40, 3)),
        textLine(drawnText("c) HERDNOTE explanatory structure and menus are compatible with HERDAN.", 71, 0)),
        textLine(drawnText("d) Formulae symbols: capital letter = numeric variable; letter(s) following", 75, 0)),
        textLine(drawnText("   by '$' = variable in a form of text (string); variable following by '(I)'", 76, 3)),
        textLine(drawnText("   = loop component of a set of variables (sequence of instruction 'again and", 77, 3)),
        textLine(drawnText("   again') usually introduced by 'FOR I=1 TO N'.", 48, 3)),
        textLine(drawnText("e) Arithmetic operators: + addition; - subtraction; * multiplication;", 69, 0)),
        textLine(drawnText("   / division; ^ exponentiation; SQR = square-root function.", 60, 3)),
        textLine(drawnText("f) Questions about decision alternatives to be answered (small letters).", 72, 0)),
        textLine(drawnText("g) Abbreviation 'epi.' = epizootiological or epidemiological.", 61, 0)),
        PageLine{{textItem(kMoreInformation), textItem(wording::kWebAddress)}, true},
        textLine(drawnText("   and in author's articles published in:", 41, 3)),
    },
    textLines(wording::kArticles, wording::kArticlesColumn), std::array{blankLine(), blankLine()});

// Page 3: the sources of the methodology, the author's three books and
// bibliography entries 1) to 6).
constexpr auto kSourcesPage = joinLines(
    std::array{
        textLine(drawnText("   Sources of HERDAN software methodology:", 42, 3)),
        // 39 equals signs under the heading's text.
        textLine(drawnText("   =======================================", 42, 3)),
        textLine(drawnText("Majority of HERDAN methods are based on author's publications, mainly:", 70, 0)),
    },
    textLines(wording::kBooks, wording::kBooksColumn),
    std::array{
        blankLine(),
        textLine(drawnText("Other bibliographical sources (referred in the subprogrammes):", 62, 0)),
    },
    textLines(wording::kBibliographyEntries1To6, wording::kBibliographyEntries1To6Column));

// Page 4: bibliography entries 7) to 16).
constexpr auto kBibliographyPage =
    joinLines(std::array{blankLine()}, textLines(wording::kBibliographyEntries7To16, wording::kBibliographyEntries7To16Column), std::array{blankLine()});

constexpr std::array kPages{
    Page{packedLines<kTitlePage>, kContinuePrompt, {651, 677}},
    Page{packedLines<kInstructionsPage>, kLaterContinuePrompt, {883, 909}},
    Page{packedLines<kSourcesPage>, kLaterContinuePrompt, {1129, 1155}},
    Page{packedLines<kBibliographyPage>, kMainMenuPrompt, {1368, 1394}},
};

constexpr FrontEndScript kScript{kIdentity, kPages, kModuleName, kHandOverPosition};

}  // namespace

const FrontEndScript& script() { return kScript; }

}  // namespace herd::herdnote
