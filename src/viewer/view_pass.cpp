// A long pass over the viewed file shared among threads (ViewFile::sharedPass).
//
// The bytes from where the pass begins are cut into chunks. A chunk that
// begins at a line start the index knows (the pass's first, those over lines
// already indexed, the one at the index's end) is walked from there; any
// other chunk from the first line start that is sure whatever came before
// (sureLineEnd), found in the chunk itself; a chunk without one is empty and
// its lines are the chunk before's. Each thread walks its chunk with a reader
// of its own (block_lines.h) on past the chunk's end, to where the next chunk's
// lines begin: the next chunk's known start, or the first sure line end in the
// next chunk, which is the very place that chunk's thread begins at. So every
// line lies wholly in one chunk, and a match across a chunk's end is seen.
//
// This thread takes the chunks in order: their lengths into the index, the
// first match of a search (the first chunk with one, its first line) ends the
// pass. A chunk that does not begin where the one before it ended (only when
// the file changes under the pass) ends the pass with a fallback: this thread
// reads on from there alone. Threads read at most a window of chunks ahead of
// the ones taken in, so memory stays bounded and a pass that reaches its line
// early has little left over.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "viewer/view_file.h"

namespace viewer {
namespace {

rt::FileStatus changedUnderUs() {
  return {rt::StorageError, rt::storageErrorText({}, "the file changed while it was being read")};
}

// The bytes read first where a chunk begins or ends.
constexpr size_t kFirstLook = 4096;

// Where a chunk's lines begin: at a known line start (its line number, 0 past
// the index's end), or at the first sure line start from `begin`.
struct Plan {
  uint64_t begin = 0;
  bool known = false;
  int64_t line = 0;
};

// What a thread found in its chunk.
struct Chunk {
  bool done = false;   // guarded by the pass's mutex
  bool empty = false;  // no line surely starts in it
  bool failed = false;
  rt::FileStatus status;
  uint64_t start = 0, end = 0;  // its lines take [start, end)
  std::vector<uint16_t> lengths;
  bool ended = false;  // the file ends at `end`
  int64_t hit = -1;    // a search: its first line that holds the text, from 0

  void reset() {
    empty = failed = ended = false;
    status = {};
    start = end = 0;
    lengths.clear();
    hit = -1;
  }
};

// Walks the lines of chunk `plan` up to where those of `next` begin (to the end
// of the file when there is no next), with `text` looking for a match.
void walkChunk(const rt::BinaryFile& file, BlockLines& reader, const Plan& plan, const Plan* next,
               const SearchText* text, const std::atomic<bool>& quit, Chunk& c) {
  c.reset();
  uint64_t pos = plan.begin;
  if (!plan.known) {
    // A sure line start is most often within the first line or two: a small read first.
    const uint64_t upTo = next ? next->begin : UINT64_MAX;
    size_t want = kFirstLook;
    for (uint64_t at = plan.begin;; want = kViewBlock) {
      if (quit.load(std::memory_order_relaxed)) return;
      c.status = reader.read(file, at, want);
      if (!c.status.ok()) {
        c.failed = true;
        return;
      }
      uint64_t start = 0;
      const BlockLines::Found found = reader.sureStart(at, upTo, start);
      if (found == BlockLines::Found::Yes) {
        pos = start;
        break;
      }
      if (found == BlockLines::Found::Undecided) {
        at = start;  // a line feed near the block's end: read again from it
        continue;
      }
      if (reader.atEof() || at + reader.size() >= upTo) {
        c.empty = true;
        return;
      }
      at += reader.size();
    }
  }
  c.start = pos;
  WalkStop stop;
  if (next) stop = {next->known ? WalkStop::Kind::Exact : WalkStop::Kind::Sure, next->begin};
  for (bool whole = false;;) {
    if (quit.load(std::memory_order_relaxed)) return;
    // Near the chunk's end only the bytes to it and the line or so after.
    size_t want = kViewBlock;
    if (next && !whole && next->begin > pos && next->begin - pos < kViewBlock - kFirstLook)
      want = static_cast<size_t>(next->begin - pos) + kFirstLook;
    c.status = reader.read(file, pos, want);
    if (!c.status.ok()) {
      c.failed = true;
      return;
    }
    const BlockLines::Walk walked = reader.walk(stop);
    size_t hit = 0;
    if (text && c.hit < 0 && reader.find(*text, stop, walked, hit)) c.hit = static_cast<int64_t>(c.lengths.size() + hit);
    c.lengths.insert(c.lengths.end(), reader.lengths(), reader.lengths() + walked.lines);
    pos += walked.end;
    c.ended = walked.ended;
    if (c.hit >= 0 || walked.ended || walked.stopped) break;
    if (walked.end == 0) {
      // A line longer than the bytes read: a whole block decides it. No
      // progress even then cannot be; never spin on it.
      if (!whole && want < kViewBlock) {
        whole = true;
        continue;
      }
      c.status = changedUnderUs();
      c.failed = true;
      return;
    }
    whole = false;
  }
  c.end = pos;
}

}  // namespace

ViewFile::Pass ViewFile::sharedPass(int64_t first, int64_t target, const SearchText* text, int64_t& found,
                                    int64_t& next, rt::FileStatus& status, const StopCheck& stop) {
  next = first;
  uint64_t size = 0;
  status = file_.size(size);
  if (!status.ok()) return Pass::Error;
  const int64_t count = index_.count();
  const uint64_t indexEnd = index_.end();
  const uint64_t step = std::max<uint64_t>(parallel().chunk, 1);

  // The chunks: over the lines the index has, cut at line starts; from its
  // end on, every `step` bytes. Once the end is known the pass ends there (a
  // last plan that is no chunk).
  std::vector<Plan> plans;
  for (int64_t line = first; line <= count;) {
    const uint64_t at = index_.start(line);
    plans.push_back({at, true, line});
    line = std::max(index_.lineFrom(at + step), line + 1);
  }
  plans.push_back({indexEnd, true, count + 1});
  if (!endFound_)
    for (uint64_t at = indexEnd + step; at < size; at += step) plans.push_back({at, false, 0});
  const size_t chunks = plans.size() - (endFound_ ? 1 : 0);
  if (chunks == 0) return Pass::Fallback;

  // This thread and its helpers.
  const unsigned threads = static_cast<unsigned>(std::min<size_t>(std::max(parallel().threads, 1u), chunks));
  const size_t window = std::max<size_t>(4 * size_t{threads}, 32);
  std::vector<Chunk> slots(window);
  std::mutex mutex;
  std::condition_variable room, over;
  // Guarded by mutex:
  size_t nextChunk = 0, merged = 0;
  bool merging = false, finished = false;
  std::atomic<bool> quit{false};
  // Set by the one thread taking chunks in at a time (merging):
  Pass result = Pass::Fallback;
  int64_t line = first;
  uint64_t at = plans.front().begin;

  // Chunk k taken into the index: true when the pass is over.
  auto takeIn = [&](size_t k, Chunk& c) {
    if (c.failed) {
      status = c.status;
      result = Pass::Error;
      return true;
    }
    ++passCounts_.chunks;
    if (c.empty) return k + 1 == chunks;
    if (c.start != at) return true;  // a fallback from `line`
    const auto n = static_cast<int64_t>(c.lengths.size());
    if (line <= count) {
      // Lines the index has: walked again for the search, not taken again.
      if (c.ended && line + n <= count) {
        status = changedUnderUs();  // the file ends before lines it had
        result = Pass::Error;
        return true;
      }
      const Plan& after = plans[k + 1];
      if (c.hit < 0 && (c.ended || c.end != after.begin || line + n != after.line)) return true;
    } else {
      index_.appendAll(c.lengths.data(), c.lengths.size());
      if (c.ended) endFound_ = true;
    }
    if (c.hit >= 0) {
      found = line + c.hit;
      result = Pass::Done;
      return true;
    }
    line += n;
    at = c.end;
    if (c.ended) {
      result = Pass::PastEnd;
      return true;
    }
    if (target > 0 && index_.count() >= target) {
      result = Pass::Done;
      return true;
    }
    if (k + 1 == chunks) {
      result = endFound_ ? Pass::PastEnd : Pass::Fallback;
      return true;
    }
    return false;
  };
  // The next chunk to walk, false when there is none (or the pass is over).
  // `patience`: how long to wait for room (this thread returns to ask stop).
  auto take = [&](size_t& k, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex);
    auto ready = [&] { return quit.load() || nextChunk >= chunks || nextChunk < merged + window; };
    if (patience.count() > 0) {
      if (!room.wait_for(lock, patience, ready)) return false;
    } else {
      room.wait(lock, ready);
    }
    if (quit.load() || nextChunk >= chunks) return false;
    k = nextChunk++;
    return true;
  };
  // Chunk k walked: taken in with every walked one after it, by whichever
  // thread finds the chunks in order.
  auto walked = [&](size_t k) {
    std::unique_lock lock(mutex);
    slots[k % window].done = true;
    if (merging) return;
    merging = true;
    while (!finished && !quit.load() && slots[merged % window].done) {
      Chunk& c = slots[merged % window];
      lock.unlock();
      const bool over = takeIn(merged, c);
      lock.lock();
      c.done = false;
      ++merged;
      if (over) {
        finished = true;
        quit = true;
      }
    }
    merging = false;
    room.notify_all();
    over.notify_all();
  };
  auto walk = [&](size_t k, BlockLines& reader) {
    walkChunk(file_, reader, plans[k], k + 1 < plans.size() ? &plans[k + 1] : nullptr, text, quit, slots[k % window]);
    walked(k);
  };

  // The helpers, told to quit and joined however the pass ends.
  struct Crew {
    std::vector<std::thread> threads;
    std::mutex& mutex;
    std::condition_variable& room;
    std::atomic<bool>& quit;
    ~Crew() {
      {
        std::lock_guard lock(mutex);
        quit = true;
      }
      room.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } crew{{}, mutex, room, quit};
  try {
    for (unsigned i = 1; i < threads; ++i)
      crew.threads.emplace_back([&] {
        BlockLines reader;
        for (size_t k = 0; take(k, std::chrono::milliseconds(0));) walk(k, reader);
      });
  } catch (const std::system_error&) {
    // Fewer helpers than asked for (the system has none to spare): the work is shared among those there are.
  }
  ++passCounts_.passes;
  passCounts_.threads = static_cast<unsigned>(crew.threads.size()) + 1;

  // This thread walks chunks too, and asks `stop` between them and while it
  // waits.
  constexpr auto kPatience = std::chrono::milliseconds(2);
  for (;;) {
    if (stop && stop()) {
      {
        std::lock_guard lock(mutex);
        if (!finished) quit = true;
      }
      room.notify_all();
      // Helpers may be taking a chunk in; once it is in, the pass has stopped.
      std::unique_lock lock(mutex);
      over.wait(lock, [&] { return !merging; });
      if (!finished) return Pass::Stopped;
      break;
    }
    size_t k = 0;
    if (take(k, kPatience)) {
      walk(k, reader_);
      continue;
    }
    std::unique_lock lock(mutex);
    if (finished) break;
    if (nextChunk >= chunks) over.wait_for(lock, kPatience, [&] { return finished; });
    if (finished) break;
  }
  // The helpers are done with the index and the chunks when joined.
  for (std::thread& t : crew.threads) t.join();
  crew.threads.clear();
  next = line;
  if (result == Pass::Fallback) ++passCounts_.fallbacks;
  return result;
}

}  // namespace viewer
