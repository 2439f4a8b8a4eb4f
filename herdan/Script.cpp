/*
 * Supplies the fixed front-end script of the HERDAN program: three text screens, the prompt that
 * follows each, an identity text, a module name and a position. Data goes one way: line constants
 * fill a page array, packedLines turns each array into the text of one Page in kPages, and kScript
 * joins the pages to the remaining values for script() to hand out. All of it is constant, so
 * calls share no changing state and need no order. The number of entries in a page array decides
 * the row its prompt lands on, so adding or removing even a blank line moves the prompt.
 */
#include "herdan/Script.hpp"

#include <array>

#include "herdan/Wording.hpp"
#include "pages/BannerBox.hpp"
#include "pages/DrawnText.hpp"
#include "pages/PackedLines.hpp"
#include "pages/PageLine.hpp"
#include "pages/PromptTexts.hpp"

namespace herd::herdan {
namespace {

// The two numbers describe the literal and must change with it: its length in characters, then its
// leading blanks. Here "HERDAN40a," gives 10, " ver." makes 15, " 4.0a," makes 21 and " 2005"
// makes 26, with no blank in front, hence 26 and 0.
constexpr Text kIdentity = drawnText("HERDAN40a, ver. 4.0a, 2005", 26, 0);
// Made from the plain literal, without the length and blank count that drawnText takes. No page
// shows it; it leaves here only as part of kScript.
constexpr Text kModuleName = "HRDN40MM.XMN";
// Continues the rising run of numbers in kPages: it is 8 above the last of them, 1098.
constexpr std::uint32_t kHandOverPosition = 1106;

// Page 1: the title box in rows 4 to 16, the prompt on row 23.
constexpr std::array kTitlePage{
    blankLine(),
    blankLine(),
    blankLine(),
    BannerBox::borderRow(),
    BannerBox::framedRow(),
    BannerBox::framedRow(30, drawnText(" H   E   R   D   A   N  ", 24, 1)),
    BannerBox::framedRow(),
    BannerBox::framedRow(36, drawnText("version 4.0a", 12, 0)),
    BannerBox::framedRow(),
    BannerBox::framedRow(wording::kAuthorCaptionColumn, wording::kAuthorCaption),
    BannerBox::framedRow(),
    BannerBox::framedRow(),
    BannerBox::framedRow(16, drawnText("HERDAN is a software package of methods for animal", 50, 0)),
    BannerBox::framedRow(8, drawnText("p o p u l a t i o n   health / disease  analyses  and  programming", 66, 0)),
    BannerBox::framedRow(),
    BannerBox::borderRow(),
    // The first line end closes the bottom border row.
    blankLine(),
    blankLine(),
    blankLine(),
    blankLine(),
    blankLine(),
    blankLine(),
    blankLine(),
};

// Page 2: 23 line ends bring the prompt to row 24 without a scroll.
constexpr std::array kInstructionsPage{
    textLine(drawnText("I N F O R M A T I O N   AND   I N S T R U C T I O N S :", 55, 0)),
    blankLine(),
    textLine(drawnText("a) The software contains methods for education, training, problem solutions", 75, 0)),
    textLine(drawnText("   and research related to animal population health analyses and programmes.", 76, 3)),
    textLine(drawnText("b) Subprogrammes' selection and data inputs to be very  c a r e f u l  !", 72, 0)),
    textLine(drawnText("   A l l  operation  i n s t r u c t i o n s  must be  r e s p e c t e d !", 74, 3)),
    textLine(drawnText("c) All questions about numbers to be processed (true/real, reported, estimated", 78, 0)),
    textLine(drawnText("   or fictitious) and decision alternatives (s m a l l  letters in brackets)", 76, 3)),
    textLine(drawnText("   must be answered ! For decimal numbers points (not commas) to be used !", 74, 3)),
    textLine(drawnText("d) If more data asked on the same line separating  c o m m a s  to be used !", 76, 0)),
    textLine(drawnText("e) W a r n i n g  ! Extreme data inputs or omitting data may terminate", 70, 0)),
    textLine(drawnText("   the programme going back to the start or 'hang' computer action !", 68, 3)),
    textLine(drawnText("f) Corrections are possible on the same line or after completing imput part.", 76, 0)),
    textLine(drawnText("g) When specifying health, disease or foci their forms/types (all, apparent,", 76, 0)),
    textLine(drawnText("   based on indirect diagnostic methods only, etc. ) should be identified.", 74, 3)),
    textLine(drawnText("h) Results' interpretation to be  l o g i c a l  (biologically meaningful) !", 76, 0)),
    textLine(drawnText("   Quality depends mainly on input data reliability based on field/laboratory", 77, 3)),
    textLine(drawnText("   investigations and clear definitions, considering also influencing factors.", 78, 3)),
    textLine(drawnText("i) For processing a larger amount of data or data requiring more sophisticated", 78, 0)),
    textLine(drawnText("   methods, storage, graphs or spreadsheets alternative software to be used.", 76, 3)),
    textLine(drawnText("j) Detailed information on HERDAN, its methods - formulae and procedures -", 74, 0)),
    textLine(drawnText("   see in HERDNOTE (go out from HERDAN Main menu and use HERDNOTE.exe file).", 76, 3)),
    blankLine(),
};

// Shared by three steps of the notes page, so a change of wording here shows in all three places.
// The text has 78 characters and one leading blank, and the numbers 78 and 1 must follow any edit.
constexpr Text kUpperBarStep =
    drawnText(" - Place cursor on the upper bar of HERDAN window and press right mouse button", 78, 1);

// Page 3: 26 line ends. From the 24th on each scrolls the window, three times
// in all, so the first three lines ("Notes:" among them) are gone when the
// prompt waits on row 24.
constexpr std::array kNotesPage{
    blankLine(),
    blankLine(),
    textLine(drawnText("Notes:", 6, 0)),
    textLine(drawnText(" Printing of HERDAN window contents: under MS DOS using PRINT SCREEN key and", 76, 1)),
    textLine(drawnText("                                under MS WINDOWS a word processing software.", 76, 32)),
    blankLine(),
    textLine(drawnText(" Printing HERDAN window through MS WORD:", 40, 1)),
    blankLine(),
    textLine(drawnText(" - Open a new blanc file in WORD", 32, 1)),
    textLine(kUpperBarStep),
    textLine(drawnText(" - Select EDIT - MARK", 21, 1)),
    textLine(drawnText(" - Place cursor in window left upper corner and pressing left mouse button", 74, 1)),
    textLine(drawnText("                                       highlight the contents to be printed", 75, 39)),
    textLine(kUpperBarStep),
    textLine(drawnText(" - Select EDIT - COPY to Enter", 30, 1)),
    textLine(drawnText(" - Open the WORD file and select EDIT-PASTE", 43, 1)),
    textLine(drawnText(" - Select FILE-PRINT", 20, 1)),
    blankLine(),
    textLine(drawnText(" Expanding HERDAN window in full screen:", 40, 1)),
    blankLine(),
    textLine(kUpperBarStep),
    textLine(drawnText(" - Select PROPERTIES - DISPLAY OPTION - FULL SCREEN - OK - APPLY PROPERTIES-", 76, 1)),
    textLine(drawnText("   SAVE PROPERTIES for future windows with the same title - OK", 62, 3)),
    blankLine(),
    blankLine(),
    blankLine(),
};

// The pages stand in reading order, and only the last one ends on the main menu prompt; a page
// added after it would need that prompt moved. The number pairs rise from page to page without
// overlapping, and each pair is 26 apart: 642 - 616, 881 - 855 and 1098 - 1072. Each page array is
// a template argument, so its text is settled at compile time and cannot be altered while the
// program runs.
constexpr std::array kPages{
    Page{packedLines<kTitlePage>, kContinuePrompt, {616, 642}},
    Page{packedLines<kInstructionsPage>, kContinuePrompt, {855, 881}},
    Page{packedLines<kNotesPage>, kMainMenuPrompt, {1072, 1098}},
};

// The values are matched by position alone. The identity and the module name are both Text, so
// their types do not tell them apart: the identity goes first, the module name third, after the
// pages.
constexpr FrontEndScript kScript{kIdentity, kPages, kModuleName, kHandOverPosition};

}  // namespace

// Returns a reference to a constant with static storage, so a caller may keep it as long as the
// program runs. As kScript is constexpr, it is ready before any dynamic initialisation, even for a
// call from another file's static initialiser.
const FrontEndScript& script() { return kScript; }

}  // namespace herd::herdan
