/*
 * Feeds bytes to a KeyDecoder as a terminal would send them and compares the key presses and
 * terminal answers that come out. A DecodeCase lists steps, which are bytes or a pause; decode
 * plays them into a RecordedDecoder, which acts as the decoder's sink and keeps the events in
 * order of arrival. The test then compares both the events and the bytes still held, because an
 * unfinished sequence has to wait and not disappear. Taking the events empties the list, so one
 * decoder can serve several comparisons. Further tests cover the forms of the named keys, the
 * limit on held bytes, and discarding them or handing them to a second decoder.
 */
#include "platform/protocol/KeyDecoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CaseNames.hpp"

namespace herd {

// GoogleTest finds this function through the namespace of InputEvent, so it has to stand in herd
// itself and not in the unnamed namespace below. Without it a failed comparison would show an
// event as raw bytes.
void PrintTo(const InputEvent& e, std::ostream* os) {
  switch (e.type) {
    case InputEvent::Type::CursorReport: *os << "report(" << e.row << ',' << e.column << ')'; return;
    case InputEvent::Type::DeviceAttributes: *os << "attributes"; return;
    case InputEvent::Type::ModeReport: *os << "mode(" << e.mode << ',' << e.setting << ')'; return;
    // Leaves the switch for the shared line below; the other types print their text and return.
    case InputEvent::Type::KeyPress: break;
  }
  *os << "kind " << static_cast<int>(e.key.kind) << '(' << int{e.key.code} << ')';
}

namespace {

using namespace std::string_view_literals;

// One step of what the terminal delivers: some bytes, or a pause long enough
// for the Esc timeout. Separate byte steps are separate feeds.
struct Step {
  // A view does not own its bytes, so a step may refer to a literal or to a string that outlives
  // the tests, but not to a temporary one.
  std::string_view bytes;
  bool timeout = false;
};
constexpr Step kPause{{}, true};

// The two zeros are row and column, which a key press does not use; they still take part in
// comparisons, so the helpers fill them alike.
InputEvent press(Key key) { return InputEvent{InputEvent::Type::KeyPress, key, 0, 0}; }
InputEvent chr(std::uint8_t code) { return press(characterKey(code)); }
// A key that has no character arrives as character code 0. The byte 0 gives the same event, so the
// two cannot be told apart here.
const InputEvent kNoChar = chr(0);
const InputEvent kEnter = press(kEnterKey);
const InputEvent kBack = press(kBackspaceKey);
const InputEvent kLeft = press(kLeftArrowKey);
const InputEvent kEsc = press(kEscapeKey);
// Carries no numbers: the parameters of the answer are not passed on, and answers with different
// lists compare equal to this one.
const InputEvent kAttributes{InputEvent::Type::DeviceAttributes, Key{}, 0, 0};
InputEvent report(int row, int column) { return InputEvent{InputEvent::Type::CursorReport, Key{}, row, column}; }
InputEvent modeReport(int mode, int setting) {
  return InputEvent{InputEvent::Type::ModeReport, Key{}, 0, 0, mode, setting};
}

struct DecodeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<InputEvent> events;
  // The bytes still held at the end (an unfinished sequence).
  std::string_view heldAfter = {};
  // ESC [ 1 ; 2 R is both F3 with Shift and a report of row 1, column 2. The bytes alone do not
  // settle it, so the decoder has to be told whether a report is due.
  bool cursorReportExpected = false;
  InputCharset charset = InputCharset::Utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// A decoder and what it handed on, in order, as events.
struct RecordedDecoder final : InputSink {
  explicit RecordedDecoder(InputCharset charset = InputCharset::Utf8) : decoder(*this, charset) {}
  // Keys and answers go into the same list, so that their order relative to each other is checked
  // too.
  void key(Key key) override { events.push_back(press(key)); }
  void answer(const InputEvent& event) override { events.push_back(event); }
  // The events handed on since the last take.
  std::vector<InputEvent> take() { return std::exchange(events, {}); }
  void feed(std::string_view bytes) {
    // The cast keeps bytes from 0x80 up in the range of a byte where plain char is signed.
    for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  }

  // Declared before the decoder, so the list exists before the decoder is built and goes away
  // after it.
  std::vector<InputEvent> events;
  KeyDecoder decoder;
};

// The events the steps make, from a decoder whose earlier ones were taken.
std::vector<InputEvent> decode(RecordedDecoder& d, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.timeout)
      d.decoder.timeout();
    else
      d.feed(step.bytes);
  }
  return d.take();
}

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, TurnsBytesIntoEvents) {
  const DecodeCase& c = GetParam();
  RecordedDecoder d(c.charset);
  // Has to come before the first byte, since it decides how a sequence ending in R is read.
  d.decoder.setCursorReportExpected(c.cursorReportExpected);
  EXPECT_EQ(decode(d, c.steps), c.events);
  EXPECT_EQ(d.decoder.partialBytes(), c.heldAfter);
  // Waiting and holding bytes must agree: a caller that saw no waiting would not start the pause
  // that releases a held Esc.
  EXPECT_EQ(d.decoder.waitingForMore(), !c.heldAfter.empty());
}

// Carriage return and line feed are not merged, so "5\r\n" gives the digit and Enter twice. The
// byte 0 needs the sv suffix, because a view made from a plain literal ends at the first zero and
// would be empty.
INSTANTIATE_TEST_SUITE_P(
    PlainBytes, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"letters", {{"aZ~ "}}, {chr('a'), chr('Z'), chr('~'), chr(' ')}},
        DecodeCase{"carriage_return_and_line_feed_are_enter", {{"\r"}, {"\n"}, {"5\r\n"}},
                   {kEnter, kEnter, chr('5'), kEnter, kEnter}},
        DecodeCase{"delete_and_backspace", {{"\x7f\x08"}}, {kBack, kBack}},
        DecodeCase{"control_bytes_are_characters",
                   {{"\x03\x1a\x0c\x09\x07\x1c\x1f\x01"}, {"\0"sv}},
                   {chr(3), chr(26), chr(12), chr(9), chr(7), chr(28), chr(31), chr(1), chr(0)}},
        DecodeCase{"a_pause_between_plain_keys_changes_nothing", {kPause, {"a"}, kPause}, {chr('a')}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// What follows Esc decides its meaning. A pause, a second Esc or a control byte makes it the Esc
// key, and the control byte still counts as its own key. A printable character or a UTF-8 one
// makes the pair a single key without a character. Some literals are split, as in "\x1b" "a",
// because the a would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    EscapeKey, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"lone_esc_waits", {{"\x1b"}}, {}, "\x1b"},
        DecodeCase{"lone_esc_then_pause", {{"\x1b"}, kPause}, {kEsc}},
        DecodeCase{"esc_pause_then_bracket_is_two_characters", {{"\x1b"}, kPause, {"[D"}},
                   {kEsc, chr('['), chr('D')}},
        DecodeCase{"esc_esc", {{"\x1b\x1b"}, kPause}, {kEsc, kEsc}},
        DecodeCase{"esc_before_a_sequence", {{"\x1b\x1b[D"}}, {kEsc, kLeft}},
        DecodeCase{"esc_then_enter_keeps_the_enter", {{"\x1b\r"}}, {kEsc, kEnter}},
        DecodeCase{"esc_then_delete_keeps_the_backspace", {{"\x1b\x7f"}}, {kEsc, kBack}},
        DecodeCase{"esc_then_ctrl_c", {{"\x1b\x03"}}, {kEsc, chr(3)}},
        DecodeCase{"alt_letter", {{"\x1b" "a"}}, {kNoChar}},
        DecodeCase{"alt_letter_split", {{"\x1b"}, {"x"}, {"y"}}, {kNoChar, chr('y')}},
        DecodeCase{"alt_digit_and_space", {{"\x1b" "5\x1b "}}, {kNoChar, kNoChar}},
        DecodeCase{"alt_accented_letter", {{"\x1b\xc3\xa9"}}, {kNoChar}},
        DecodeCase{"alt_accented_letter_cut_short", {{"\x1b\xc3" "a"}}, {kNoChar, chr('a')}},
        DecodeCase{"alt_accented_letter_then_pause", {{"\x1b\xc3"}, kPause}, {kNoChar}},
        DecodeCase{"alt_broken_byte", {{"\x1b\x80"}}, {kNoChar}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// The modifier parameter 2, for Shift, and 1, for none, leave a named key as it is; 3, 5, 7 and 9
// turn it into a key without a character. A sequence cut short by a control byte or an Esc gives
// one such key, and the byte that cut it is then decoded afresh: ESC [ 1 followed by Enter gives
// two events. ESC O R stays F3 even while a report is expected, since a report has the form with
// the bracket.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"left_arrow", {{"\x1b[D"}}, {kLeft}},
        DecodeCase{"left_arrow_application_mode", {{"\x1bOD"}}, {kLeft}},
        DecodeCase{"left_arrow_split_across_feeds", {{"\x1b"}, {"["}, {"D"}}, {kLeft}},
        DecodeCase{"left_arrow_with_shift", {{"\x1b[1;2D"}, {"\x1bO2D"}}, {kLeft, kLeft}},
        DecodeCase{"left_arrow_with_no_modifier_said", {{"\x1b[1;1D"}}, {kLeft}},
        DecodeCase{"left_arrow_with_ctrl_alt_or_meta",
                   {{"\x1b[1;5D"}, {"\x1b[1;3D"}, {"\x1b[1;9D"}, {"\x1bO5D"}}, {kNoChar, kNoChar, kNoChar, kNoChar}},
        DecodeCase{"cursor_back_with_a_count_is_no_left_arrow", {{"\x1b[2D"}}, {kNoChar}},
        DecodeCase{"named_keys_with_ctrl_alt_or_meta_are_other_keys",
                   {{"\x1b[3;5~\x1b[1;3A\x1b[1;9F\x1bO5P\x1b[24;7~"}}, std::vector<InputEvent>(5, kNoChar)},
        DecodeCase{"sequences_that_name_no_key", {{"\x1b[Z\x1b[200~\x1b[9~\x1b[16~\x1b[25~\x1b[E\x1bOE"}},
                   std::vector<InputEvent>(7, kNoChar)},
        DecodeCase{"f3_is_a_cursor_report_while_one_is_expected", {{"\x1b[1;2R"}, {"\x1bOR"}},
                   {report(1, 2), press(namedKey(KeyKind::F3))}, {}, true},
        DecodeCase{"sequence_with_an_intermediate_byte", {{"\x1b[1 q"}}, {kNoChar}},
        DecodeCase{"keys_around_a_sequence", {{"1\x1b[C"}, {"2"}}, {chr('1'), press(namedKey(KeyKind::RightArrow)), chr('2')}},
        DecodeCase{"sequence_waits_for_its_final_byte", {{"\x1b[1;5"}}, {}, "\x1b[1;5"},
        DecodeCase{"unfinished_sequence_then_pause", {{"\x1b[1;5"}, kPause, {"D"}}, {kNoChar, chr('D')}},
        DecodeCase{"alt_bracket_then_pause", {{"\x1b["}, kPause}, {kNoChar}},
        DecodeCase{"alt_o_then_pause", {{"\x1bO"}, kPause}, {kNoChar}},
        DecodeCase{"linux_console_prefix_then_pause", {{"\x1b[["}, kPause}, {kNoChar}},
        DecodeCase{"sequence_cut_short_by_enter", {{"\x1b[1\r"}}, {kNoChar, kEnter}},
        DecodeCase{"sequence_cut_short_by_ctrl_c", {{"\x1bO\x03"}}, {kNoChar, chr(3)}},
        DecodeCase{"sequence_cut_short_by_escape", {{"\x1b[1\x1b[D"}}, {kNoChar, kLeft}},
        DecodeCase{"linux_console_prefix_cut_short", {{"\x1b[[\x1b[D"}}, {kNoChar, kLeft}},
        DecodeCase{"sequence_cut_short_by_a_broken_byte", {{"\x1b[\x80" "a"}}, {kNoChar, chr('a')}},
        DecodeCase{"ss3_with_another_final", {{"\x1bOx\x1bOM"}}, {kNoChar, kNoChar}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// Every named key in each form terminals send it: the decoder's table, row by row.
struct NamedKeyCase {
  KeyKind kind;
  // The forms one key may arrive in, without a modifier; the test derives the shifted form from
  // each.
  std::vector<std::string_view> sequences;
};

void PrintTo(const NamedKeyCase& c, std::ostream* os) { *os << "kind " << static_cast<int>(c.kind); }

class NamedKeyTest : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(NamedKeyTest, EveryFormIsTheKeyPlainOrShifted) {
  for (std::string_view sequence : GetParam().sequences) {
    // A new decoder for each form, used again for its shifted form, so bytes left over from the
    // first would show in the second.
    RecordedDecoder d;
    d.feed(sequence);
    // The message leaves out the leading Esc, so that printing a failure does not make the
    // terminal act on the sequence.
    EXPECT_EQ(d.take(), std::vector<InputEvent>{press(namedKey(GetParam().kind))}) << sequence.substr(1);
    // Shift leaves the key the same key: ESC [ 1 ; 2 x, ESC [ n ; 2 ~, ESC O 2 x.
    std::string shifted(sequence);
    // The closing tilde is tested first because these forms also begin with a bracket, which the
    // later branch would match. ESC [ 5 ~ becomes ESC [ 5 ; 2 ~.
    if (shifted.back() == '~') {
      shifted.insert(shifted.size() - 1, ";2");
    } else if (shifted[1] == 'O') {
      // The modifier goes directly after the O, so ESC O P becomes ESC O 2 P.
      shifted.insert(2, "2");
    } else if (shifted[1] == '[' && shifted[2] != '[') {
      // A form without a number needs a 1 in front of the modifier, so ESC [ A becomes ESC [ 1 ; 2
      // A. For F3 this gives ESC [ 1 ; 2 R, which is read as a key because this decoder expects no
      // cursor report.
      shifted.insert(2, "1;2");
    } else {
      continue;  // the Linux console's F1-F5 carry no modifier
    }
    d.feed(shifted);
    EXPECT_EQ(d.take(), std::vector<InputEvent>{press(namedKey(GetParam().kind))}) << shifted.substr(1);
  }
}

// The numbers before the tilde have gaps: F5 is 15 and F6 is 17, F10 is 21 and F11 is 23. Home and
// End each have two numbers, and F1 to F5 also have the double bracket form of the Linux console.
INSTANTIATE_TEST_SUITE_P(
    Table, NamedKeyTest,
    ::testing::Values(NamedKeyCase{KeyKind::UpArrow, {"\x1b[A", "\x1bOA"}},
                      NamedKeyCase{KeyKind::DownArrow, {"\x1b[B", "\x1bOB"}},
                      NamedKeyCase{KeyKind::RightArrow, {"\x1b[C", "\x1bOC"}},
                      NamedKeyCase{KeyKind::LeftArrow, {"\x1b[D", "\x1bOD"}},
                      NamedKeyCase{KeyKind::Home, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}},
                      NamedKeyCase{KeyKind::End, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}},
                      NamedKeyCase{KeyKind::PageUp, {"\x1b[5~"}},
                      NamedKeyCase{KeyKind::PageDown, {"\x1b[6~"}},
                      NamedKeyCase{KeyKind::Insert, {"\x1b[2~"}},
                      NamedKeyCase{KeyKind::Delete, {"\x1b[3~"}},
                      NamedKeyCase{KeyKind::F1, {"\x1bOP", "\x1b[P", "\x1b[11~", "\x1b[[A"}},
                      NamedKeyCase{KeyKind::F2, {"\x1bOQ", "\x1b[Q", "\x1b[12~", "\x1b[[B"}},
                      NamedKeyCase{KeyKind::F3, {"\x1bOR", "\x1b[R", "\x1b[13~", "\x1b[[C"}},
                      NamedKeyCase{KeyKind::F4, {"\x1bOS", "\x1b[S", "\x1b[14~", "\x1b[[D"}},
                      NamedKeyCase{KeyKind::F5, {"\x1b[15~", "\x1b[[E"}},
                      NamedKeyCase{KeyKind::F6, {"\x1b[17~"}}, NamedKeyCase{KeyKind::F7, {"\x1b[18~"}},
                      NamedKeyCase{KeyKind::F8, {"\x1b[19~"}}, NamedKeyCase{KeyKind::F9, {"\x1b[20~"}},
                      NamedKeyCase{KeyKind::F10, {"\x1b[21~"}}, NamedKeyCase{KeyKind::F11, {"\x1b[23~"}},
                      NamedKeyCase{KeyKind::F12, {"\x1b[24~"}}));

// Two opening bytes, the digits and the tilde add up to exactly the maximum length. The steps
// below hold views of these strings, so they are constants that last as long as the tests and not
// temporaries.
const std::string kLongestSequence =
    "\x1b[" + std::string(KeyDecoder::kMaxSequenceLength - 3, '1') + "~";
// Reaches the maximum length without a final byte: two opening bytes and the maximum less two in
// digits.
const std::string kSequenceAtTheBound = "\x1b[" + std::string(KeyDecoder::kMaxSequenceLength - 2, '1');
const std::string kShiftThreeAtTheBound = "\x1bO" + std::string(KeyDecoder::kMaxSequenceLength - 2, '1');

// A sequence may fill the whole bound if its last byte ends it. One that reaches the bound
// unfinished becomes a key there and then, without a pause, and the bytes that follow are ordinary
// characters: "2~" gives a 2 and a tilde.
INSTANTIATE_TEST_SUITE_P(
    Bound, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"a_sequence_of_the_longest_length_is_one_key", {{kLongestSequence}, {"a"}}, {kNoChar, chr('a')}},
        DecodeCase{"a_sequence_that_reaches_the_bound_ends_there",
                   {{kSequenceAtTheBound}, {"2~"}}, {kNoChar, chr('2'), chr('~')}},
        DecodeCase{"an_ss3_sequence_is_bounded_too",
                   {{kShiftThreeAtTheBound}, {"D"}},
                   {kNoChar, chr('D')}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// A valid character that has no code still gives a key without a character, while malformed bytes
// give no event at all. The byte that cuts a character short is decoded afresh, so C3 followed by
// Enter gives just Enter. The arrow U+2190 gives character 27 and the note U+266A gives 13; as
// characters they must not turn into the Esc or Enter keys.
INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"accented_letters", {{"\xc3\xa9\xc3\xb1\xc3\x87"}}, {chr(130), chr(164), chr(128)}},
        DecodeCase{"shade_block_and_smiley", {{"\xe2\x96\x93\xe2\x98\xba"}}, {chr(178), chr(1)}},
        DecodeCase{"no_break_space", {{"\xc2\xa0"}}, {chr(255)}},
        DecodeCase{"glyphs_of_editing_codes_stay_characters",
                   {{"\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x98"}}, {chr(27), chr(13), chr(8)}},
        DecodeCase{"split_across_feeds", {{"\xe2"}, {"\x96"}, {"\x93"}}, {chr(178)}},
        DecodeCase{"unfinished_waits", {{"\xe2\x96"}}, {}, "\xe2\x96"},
        DecodeCase{"characters_without_a_code", {{"\xe2\x82\xac\xf0\x9f\x98\x80\xc8\x80"}},
                   {kNoChar, kNoChar, kNoChar}},
        DecodeCase{"stray_continuation_bytes_are_dropped", {{"\x80\xbf" "a"}}, {chr('a')}},
        DecodeCase{"bytes_no_character_starts_with_are_dropped", {{"\xc0\xc1\xf5\xff" "a"}}, {chr('a')}},
        DecodeCase{"overlong_forms_are_dropped", {{"\xc0\xaf\xe0\x80\xaf\xf0\x8f\xbf\xbf" "a"}}, {chr('a')}},
        DecodeCase{"surrogates_are_dropped", {{"\xed\xa0\x80" "a"}}, {chr('a')}},
        DecodeCase{"above_the_last_character_is_dropped", {{"\xf4\x90\x80\x80" "a"}}, {chr('a')}},
        DecodeCase{"largest_characters_of_each_length",
                   {{"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf"}}, {kNoChar, kNoChar, kNoChar}},
        DecodeCase{"cut_short_by_a_letter", {{"\xe2\x96" "a"}}, {chr('a')}},
        DecodeCase{"cut_short_by_enter", {{"\xc3\r"}}, {kEnter}},
        DecodeCase{"cut_short_by_a_sequence", {{"\xc3\x1b[D"}}, {kLeft}},
        DecodeCase{"cut_short_by_a_new_character", {{"\xc3\xc3\xa9"}}, {chr(130)}},
        DecodeCase{"unfinished_then_pause_is_dropped", {{"\xe2\x96"}, kPause, {"a"}}, {chr('a')}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// A locale of one byte per character: every byte from 128 up is one key.
constexpr InputCharset kIbm437 = InputCharset::Cp437;
constexpr InputCharset kLatin1 = InputCharset::Latin1;
constexpr InputCharset kLatin9 = InputCharset::Latin9;

// Here a byte from 0x80 up is complete by itself, so C3 A9 is two characters in code page 437 and
// nothing waits for a second byte. Latin-1 bytes are translated to the code page: E9 becomes 130.
// Latin-9 puts other characters at BD and A4, and neither has a code, so BD gives AB in Latin-1
// but a key without a character in Latin-9.
INSTANTIATE_TEST_SUITE_P(
    SingleByteCharsets, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"ibm437_bytes_are_their_own_characters", {{"\x82\xb2\x80\xff" "a"}},
                   {chr(0x82), chr(0xb2), chr(0x80), chr(0xff), chr('a')}, {}, false, kIbm437},
        DecodeCase{"ibm437_a_utf8_form_is_two_characters", {{"\xc3\xa9"}}, {chr(0xc3), chr(0xa9)}, {}, false, kIbm437},
        DecodeCase{"ibm437_alt_with_a_high_byte", {{"\x1b\x82" "a"}}, {kNoChar, chr('a')}, {}, false, kIbm437},
        DecodeCase{"ibm437_control_and_editing_bytes_as_ever", {{"\x03\r\x7f\x1b[D"}},
                   {chr(3), kEnter, kBack, kLeft}, {}, false, kIbm437},
        DecodeCase{"latin1_accented_letters", {{"\xe9\xf1\xc7\xe9"}}, {chr(130), chr(164), chr(128), chr(130)}, {},
                   false, kLatin1},
        DecodeCase{"latin1_signs", {{"\xbd\xb5\xa0\xa3"}}, {chr(0xab), chr(0xe6), chr(0xff), chr(0x9c)}, {}, false,
                   kLatin1},
        DecodeCase{"latin1_characters_without_a_code", {{"\xa4\xc3\x85" "a"}}, {kNoChar, kNoChar, kNoChar, chr('a')},
                   {}, false, kLatin1},
        DecodeCase{"latin1_alt_with_a_high_byte", {{"\x1b\xe9"}}, {kNoChar}, {}, false, kLatin1},
        DecodeCase{"latin9_differs_where_it_replaced_characters", {{"\xbd\xa4\xe9"}}, {kNoChar, kNoChar, chr(130)},
                   {}, false, kLatin9}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

// A name that is not recognised, the empty one included, falls back to UTF-8 for input. ISO-8859-2
// shows that its beginning alone does not make a name Latin-1.
TEST(InputCharset, FollowsTheLocalesCharacterSetName) {
  const std::vector<std::pair<std::string_view, InputCharset>> names{
      {"UTF-8", InputCharset::Utf8},          {"utf8", InputCharset::Utf8},
      {"ANSI_X3.4-1968", InputCharset::Utf8}, {"", InputCharset::Utf8},
      {"IBM437", InputCharset::Cp437},        {"cp437", InputCharset::Cp437},
      {"437", InputCharset::Cp437},           {"ISO-8859-1", InputCharset::Latin1},
      {"iso8859-1", InputCharset::Latin1},    {"ISO-8859-15", InputCharset::Latin9},
      {"ISO-8859-2", InputCharset::Utf8},
  };
  for (const auto& [name, charset] : names) EXPECT_EQ(inputCharsetForCodeset(name), charset) << name;
}

// A cursor report needs two numbers, and the cases refuse a row of 0, a missing number, six digits
// and a question mark; these become keys even while a report is expected. A mode report needs the
// dollar sign and a setting. Device attributes need the question mark, so ESC [ c is a key.
INSTANTIATE_TEST_SUITE_P(
    TerminalAnswers, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"cursor_report", {{"\x1b[12;40R"}}, {report(12, 40)}, {}, true},
        DecodeCase{"cursor_report_split", {{"\x1b[2"}, {"4;8"}, {"0R"}}, {report(24, 80)}, {}, true},
        DecodeCase{"cursor_report_among_keys", {{"a\x1b[1;2Rb"}}, {chr('a'), report(1, 2), chr('b')}, {}, true},
        DecodeCase{"shift_f3_when_no_report_is_expected", {{"\x1b[1;2R"}}, {press(namedKey(KeyKind::F3))}},
        DecodeCase{"malformed_reports_are_keys", {{"\x1b[0;5R\x1b[12R\x1b[;5R\x1b[1;R\x1b[123456;1R\x1b[?1;2R"}},
                   std::vector<InputEvent>(6, kNoChar), {}, true},
        DecodeCase{"device_attributes", {{"\x1b[?62;22c"}}, {kAttributes}},
        DecodeCase{"device_attributes_while_a_report_is_expected", {{"\x1b[5;1R\x1b[?1;2c"}},
                   {report(5, 1), kAttributes}, {}, true},
        DecodeCase{"mode_reports_before_the_sentinel", {{"\x1b[5;1R\x1b[?25;1$y\x1b[?7;2$y\x1b[?1;2c"}},
                   {report(5, 1), modeReport(25, 1), modeReport(7, 2), kAttributes}, {}, true},
        DecodeCase{"a_mode_report_split_across_reads", {{"\x1b[?2"}, {"5;0$"}, {"y"}}, {modeReport(25, 0)}},
        // A setting beyond 4, a missing setting or intermediate: a key without a character.
        DecodeCase{"malformed_mode_reports", {{"\x1b[?25;5$y\x1b[?25$y\x1b[?25;1y"}}, {kNoChar, kNoChar, kNoChar}},
        DecodeCase{"a_long_device_attributes_list", {{"\x1b[?65;1;2;6;9;15;16;17;18;21;22;28;29c"}}, {kAttributes}},
        DecodeCase{"other_c_sequences_are_keys", {{"\x1b[c\x1b[>0;1c"}}, {kNoChar, kNoChar}}),
    herd::test::CaseNamedBy<&DecodeCase::name>());

TEST(KeyDecoder, AnEndlessSequenceNeverHoldsMoreThanTheBound) {
  // Far more bytes than the bound, so that a decoder that kept collecting would show it clearly.
  constexpr int kParameterBytes = 100000;
  RecordedDecoder d;
  d.feed("\x1b[");
  std::size_t longestHeld = 0;
  for (int i = 0; i < kParameterBytes; ++i) {
    d.decoder.feed(';');
    // Measured after each byte, because the held bytes are given up when the bound is reached and
    // a look at the end would find none.
    longestHeld = std::max(longestHeld, d.decoder.partialBytes().size());
  }
  // The two opening bytes count towards the bound. With a bound of 10, say, 8 semicolons would
  // complete the one key and 99992 would remain as characters, 99993 events in all.
  const std::vector<InputEvent> events = d.take();
  EXPECT_LE(longestHeld, KeyDecoder::kMaxSequenceLength);
  // The bound's worth ends as one key; every ';' after it is a character.
  ASSERT_EQ(events.size(), 1u + kParameterBytes - (KeyDecoder::kMaxSequenceLength - 2));
  EXPECT_EQ(events.front(), kNoChar);
  // std::count returns a signed number, so the size is cast to match it.
  EXPECT_EQ(std::count(events.begin() + 1, events.end(), chr(';')), static_cast<long>(events.size() - 1));
}

// Keys go on as they are complete; what discard forgets is the bytes held.
TEST(KeyDecoder, DiscardForgetsTheHeldBytes) {
  RecordedDecoder d;
  d.feed("ab\x1b[1;");
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(d.take(), (std::vector<InputEvent>{chr('a'), chr('b')}));
  d.decoder.discard();
  EXPECT_FALSE(d.decoder.waitingForMore());
  // Had the held bytes survived, these two would complete ESC [ 1 ; 5 D and give a single key; as
  // it is they are two characters.
  d.feed("5D");
  EXPECT_EQ(d.take(), (std::vector<InputEvent>{chr('5'), chr('D')}));
}

// A module goes on with the bytes a front-end held: fed to a fresh decoder,
// they must leave it where the first one was.
struct HandOverCase {
  const char* name;
  std::string_view held;
  std::string_view rest;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoderHandOverTest : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(KeyDecoderHandOverTest, AnotherDecoderGoesOnWithTheHeldBytes) {
  const HandOverCase& c = GetParam();
  RecordedDecoder first;
  first.feed(c.held);
  // Drops the events from before the hand-over, such as the x in the first case, so that the final
  // comparison covers just what comes after.
  first.take();
  RecordedDecoder second;
  second.feed(first.decoder.partialBytes());
  // Held bytes are by definition unfinished, so feeding them again must not give an event.
  EXPECT_TRUE(second.take().empty());
  EXPECT_EQ(second.decoder.partialBytes(), first.decoder.partialBytes());
  // The pause at the end settles what the rest leaves open; in the case with an empty rest it is
  // the only thing that turns the held Esc into a key.
  std::vector<Step> rest{{c.rest}, kPause};
  EXPECT_EQ(decode(second, rest), decode(first, rest));
}

// The cases stop at the different points where a decoder can be waiting: after Esc, within each
// kind of sequence, and within a UTF-8 character with and without Esc before it. The last holds
// nothing, so the second decoder starts empty.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderHandOverTest,
    ::testing::Values(HandOverCase{"esc", "x\x1b", "[D"}, HandOverCase{"esc_then_pause", "\x1b", ""},
                      HandOverCase{"modified_arrow", "\x1b[1;", "5D"}, HandOverCase{"ss3", "\x1bO", "D"},
                      HandOverCase{"linux_console", "\x1b[[", "A"}, HandOverCase{"utf8", "\xe2\x96", "\x93"},
                      HandOverCase{"alt_utf8", "\x1b\xc3", "\xa9"}, HandOverCase{"nothing_held", "ab", "c"}),
    herd::test::CaseNamedBy<&HandOverCase::name>());

}  // namespace
}  // namespace herd
