// Arbitrary terminal input through the key decoder. The first byte picks a
// pause marker (each later byte equal to it stands for the Esc timeout
// instead of being fed), in its low bit whether a cursor report is
// expected, and in the next two the input character set. Checked on every step: what is held never passes the bound, an
// event is well formed, and a fresh decoder fed the held bytes stands where
// this one stands (what a module relies on after a hand-over).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/protocol/KeyDecoder.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkEvent(const herd::InputEvent& event) {
  switch (event.type) {
    case herd::InputEvent::Type::KeyPress:
      // Every key but a character one is one of the three fixed keys with a
      // code, or a named key (the Left arrow among them) of code 0.
      if (event.key.kind != herd::KeyKind::Character) {
        require(event.key == herd::kEnterKey || event.key == herd::kBackspaceKey ||
                event.key == herd::kEscapeKey ||
                (event.key.kind >= herd::KeyKind::UpArrow && event.key.kind <= herd::kLastKeyKind &&
                 event.key.code == 0) ||
                event.key == herd::kLeftArrowKey);
      }
      require(event.row == 0 && event.column == 0);
      break;
    case herd::InputEvent::Type::CursorReport:
      require(event.row >= 1 && event.row <= 99999 && event.column >= 1 && event.column <= 99999);
      break;
    case herd::InputEvent::Type::DeviceAttributes: break;
    case herd::InputEvent::Type::ModeReport:
      require(event.mode >= 1 && event.mode <= 99999 && event.setting >= 0 && event.setting <= 4);
      break;
  }
}

// A decoder and every event it handed on, in order.
struct Recorded final : herd::InputSink {
  explicit Recorded(herd::InputCharset charset) : decoder(*this, charset) {}
  void key(herd::Key key) override { answer(herd::InputEvent{herd::InputEvent::Type::KeyPress, key}); }
  void answer(const herd::InputEvent& event) override { events.push_back(event); }
  std::vector<herd::InputEvent> events;
  herd::KeyDecoder decoder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pauseMarker = data[0];
  const auto charset = static_cast<herd::InputCharset>((data[0] >> 1) & 3);
  Recorded first(charset);
  herd::KeyDecoder& decoder = first.decoder;
  decoder.setCursorReportExpected((data[0] & 1) != 0);
  std::size_t events = 0;
  std::size_t steps = 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == pauseMarker) {
      decoder.timeout();
      require(!decoder.waitingForMore());
    } else {
      decoder.feed(data[i]);
    }
    ++steps;
    require(decoder.partialBytes().size() < herd::KeyDecoder::kMaxSequenceLength);
    require(decoder.waitingForMore() == !decoder.partialBytes().empty());
    for (const herd::InputEvent& event : first.events) checkEvent(event);
    events += first.events.size();
    first.events.clear();
    // One byte ends at most the sequence held and makes one key of its own.
    require(events <= 2 * steps);
  }

  Recorded second(charset);
  herd::KeyDecoder& successor = second.decoder;
  successor.setCursorReportExpected((data[0] & 1) != 0);
  for (char c : decoder.partialBytes()) successor.feed(static_cast<std::uint8_t>(c));
  require(second.events.empty());
  require(successor.partialBytes() == decoder.partialBytes());
  decoder.timeout();
  successor.timeout();
  require(first.events == second.events);
  return 0;
}
