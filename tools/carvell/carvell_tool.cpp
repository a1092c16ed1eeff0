// The carvell tool's run: plan the batch (batch_plan.h), process each item
// (item_work.h) in this process or, with -j N, in N worker processes of
// the same program, and print what happened in the inputs' order: the
// report lines on standard output, a message for every failure, the
// progress line and a summary on standard error.
//
// A worker (the hidden --worker K/N) plans the same batch, handles the
// items whose index modulo N is K and prints one line for each:
//   index TAB outcome TAB code TAB message TAB report
// with tabs, newlines and backslashes in the message escaped.
#include "carvell_tool.h"

#include <chrono>
#include <string>
#include <vector>

#include "batch_plan.h"
#include "item_work.h"
#include "platform/child_process.h"
#include "platform/lock.h"
#include "platform/platform.h"
#include "platform/thread.h"
#include "tool_options.h"
#include "velmora_version.h"

namespace carvell_tool {
namespace {

// Parses the command line and plans the batch, then acts either as a worker that prints one
// encoded line for each item it handles, or as the parent that collects and shows results. Results
// land in one slot for each item, filled by the local loop or by a reader thread for each child.
// ShowArrived alone takes them out, on the calling thread, and stops at the first empty slot,
// which is what keeps the output in order. So the slots need the lock while readers run, but the
// counters in Run do not. The exit status is drawn from those counters at the end.
constexpr std::uint32_t kResultPollMilliseconds = 20;

struct Progress {
  FILE* err;
  bool shown;
  size_t width = 0;
  // Pads with the width of the line before, so a shorter name wipes the tail of a longer one. Long
  // lines are cut to 76 characters, 73 plus three dots.
  void Show(size_t k, size_t total, const std::string& file) {
    if (!shown) return;
    std::string line = "[" + std::to_string(k) + "/" + std::to_string(total) + "] " + file;
    if (line.size() > 76) line = line.substr(0, 73) + "...";
    fprintf(err, "\r%-*s", static_cast<int>(width), line.c_str());
    width = line.size();
    fflush(err);
  }
  void Clear() {
    if (!shown || width == 0) return;
    fprintf(err, "\r%*s\r", static_cast<int>(width), "");
    width = 0;
    fflush(err);
  }
};

// The backslash is escaped as well: otherwise a message holding a backslash followed by t, as in a
// Windows path, would come back with a tab in it.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    // A lone backslash at the very end has no partner to read and is kept as it is.
    if (text[k] != '\\' || k + 1 == text.size()) {
      out += text[k];
      continue;
    }
    const char next = text[++k];
    // Any character other than t and n stands for itself, which turns a doubled backslash back
    // into one.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::string WorkerLine(size_t index, const ItemResult& result) {
  return std::to_string(index) + "\t" + std::to_string(static_cast<int>(result.outcome)) + "\t" +
         std::to_string(result.code) + "\t" + Escape(result.message) + "\t" + result.report + "\n";
}

// Splits at the first four tabs only; the rest, possibly empty, is the report. A field that is not
// a number makes std::stoul or std::stoi throw, so the caller must catch.
bool ParseWorkerLine(const std::string& line, size_t* index, ItemResult* result) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) return false;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  *index = static_cast<size_t>(std::stoul(fields[0]));
  result->outcome = static_cast<ItemOutcome>(std::stoi(fields[1]));
  result->code = std::stoi(fields[2]);
  result->message = Unescape(fields[3]);
  result->report = line.substr(start);
  return true;
}

// The results of a run as they come in, in any order; shown in order.
struct Results {
  platform::Lock lock;
  std::vector<ItemResult> items;
  std::vector<bool> arrived;
  size_t count = 0;

  void Put(size_t index, ItemResult result) {
    platform::LockGuard guard(lock);
    // Drops an index outside the batch and a second result for the same item. That way count
    // equals the number of filled slots and can be compared with the batch size.
    if (index >= items.size() || arrived[index]) return;
    items[index] = std::move(result);
    arrived[index] = true;
    ++count;
  }
};

// The reader thread gets this object's address, so the vector that holds the workers must not be
// resized once threads have started.
struct Worker {
  platform::ChildHandle child = nullptr;
  platform::ThreadHandle reader = nullptr;
  Results* results = nullptr;
};

// A worker's output, line by line, into the results.
void ReadWorker(void* argument) {
  Worker& worker = *static_cast<Worker*>(argument);
  std::string pending;
  char block[4096];
  for (int got; (got = platform::ReadChildOutput(worker.child, block, sizeof block)) > 0;) {
    // A block may end in the middle of a line; the unfinished tail stays in pending until the next
    // block completes it.
    pending.append(block, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      size_t index = 0;
      ItemResult result;
      // A line that does not parse is skipped on its own. Its slot stays empty, so the run still
      // counts as incomplete.
      try {
        if (ParseWorkerLine(pending.substr(0, end), &index, &result)) worker.results->Put(index, result);
      } catch (...) {
      }
    }
  }
}

// What the run comes to, and how it is told.
struct Run {
  const ToolOptions& options;
  const std::vector<BatchItem>& items;
  FILE* out;
  FILE* err;
  Progress progress;
  size_t shown = 0;  // results printed so far, in order
  int done = 0, noCard = 0, unreadable = 0, failed = 0;
  bool noLibrary = false;
};

// Prints the results that have arrived, in the items' order.
void ShowArrived(Run& run, Results& results) {
  for (;;) {
    ItemResult result;
    {
      // The result is copied under the lock and printed after its release, so a slow terminal does
      // not hold up the readers.
      platform::LockGuard guard(results.lock);
      if (run.shown >= results.items.size() || !results.arrived[run.shown]) return;
      result = results.items[run.shown];
    }
    // Takes the item at the old position and moves on, so the progress line below counts from 1.
    const BatchItem& item = run.items[run.shown++];
    run.progress.Show(run.shown, run.items.size(), item.label);
    if (!result.report.empty() && result.outcome != ItemOutcome::kNoLibrary) {
      // Standard output may share the terminal with the progress line, which therefore has to go
      // first.
      run.progress.Clear();
      fprintf(run.out, "%s\n", result.report.c_str());
      fflush(run.out);
    }
    switch (result.outcome) {
      case ItemOutcome::kDone:
        ++run.done;
        // Goes round the outer loop again and so passes over the failure message below.
        continue;
      case ItemOutcome::kNoCard:
        ++run.noCard;
        break;
      case ItemOutcome::kUnreadable:
        ++run.unreadable;
        break;
      case ItemOutcome::kNoLibrary:
        run.noLibrary = true;
        break;
      case ItemOutcome::kFailed:
        ++run.failed;
        break;
    }
    run.progress.Clear();
    fprintf(run.err, "carvell: %s: %s\n", item.label.c_str(), result.message.c_str());
  }
}

// Processing and showing alternate here. The loop ends after the first item that finds no library,
// as the later ones would meet the same failure.
void RunHere(Run& run, Results& results) {
  CarvellBinding binding;
  for (size_t k = 0; k < run.items.size() && !run.noLibrary; ++k) {
    results.Put(k, ProcessItem(run.options, run.items[k], binding));
    ShowArrived(run, results);
  }
}

// The items of one worker, printed for the parent.
int RunAsWorker(const ToolOptions& options, const std::vector<BatchItem>& items, FILE* out) {
  CarvellBinding binding;
  // With 7 items and 3 workers, worker 1 handles items 1 and 4. The indices mean the same to the
  // parent only because both plan the batch from the same arguments.
  for (size_t k = static_cast<size_t>(options.workerIndex); k < items.size();
       k += static_cast<size_t>(options.workerCount)) {
    fputs(WorkerLine(k, ProcessItem(options, items[k], binding)).c_str(), out);
    // Output to a pipe is normally buffered in full; without the flush the parent would see
    // results late, in bulk.
    fflush(out);
  }
  return 0;
}

// True only when every child started and ended with status 0 and every slot was filled.
bool RunWorkers(Run& run, Results& results, int argc, const char* const* argv, const std::string& program) {
  // No more workers than items: -j 8 with 3 inputs starts 3.
  const int count = std::min<int>(run.options.jobs, static_cast<int>(run.items.size()));
  std::vector<Worker> workers(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    // The child gets the parent's arguments, -j included; the added --worker sends it into
    // RunAsWorker before jobs is looked at, so it starts no children of its own.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    arguments.push_back("--worker");
    arguments.push_back(std::to_string(k) + "/" + std::to_string(count));
    std::string error;
    workers[k].results = &results;
    workers[k].child = platform::StartChildProcess(program, arguments, &error);
    if (workers[k].child == nullptr) {
      fprintf(run.err, "carvell: %s\n", error.c_str());
      // The null child left behind makes the run count as incomplete below, while the other
      // workers go on.
      continue;
    }
    workers[k].reader = platform::StartThread(ReadWorker, &workers[k]);
  }
  bool readersRun = true;
  while (readersRun) {
    ShowArrived(run, results);
    readersRun = false;
    for (const Worker& worker : workers)
      readersRun = readersRun || (worker.reader && !platform::ThreadHasEnded(worker.reader));
    if (readersRun) platform::Pause(kResultPollMilliseconds);
  }
  bool allEnded = true;
  for (Worker& worker : workers) {
    // The reader is joined before the wait, so the output is drained first; a child blocked on a
    // full pipe could not end.
    platform::JoinThread(worker.reader);
    if (worker.child == nullptr || platform::WaitChildProcess(worker.child) != 0) allEnded = false;
  }
  // Picks up what arrived between the last pass of the loop and the end of the readers. They are
  // joined by now, so count can be read without the lock.
  ShowArrived(run, results);
  return allEnded && results.count == run.items.size();
}

void ShowSummary(const Run& run, double seconds) {
  if (run.items.size() < 2) return;
  fprintf(run.err, "carvell: %zu inputs: %d done, %d no card, %d unreadable, %d failed, %.1f s\n",
          run.items.size(), run.done, run.noCard, run.unreadable, run.failed, seconds);
}

}  // namespace

int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress) {
  return RunCarvellTool(argc, argv, out, err, showProgress, platform::RunningProgramPath());
}

int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress,
                   const std::string& workerProgram) {
  ToolOptions options;
  std::string error;
  if (!ParseToolOptions(argc, argv, options, error)) {
    fprintf(err, "carvell: %s\nTry 'carvell --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    fputs(ToolUsage().c_str(), out);
    return 0;
  }
  if (options.version) {
    fprintf(out, "carvell %s\n", VELMORA_VERSION);
    return 0;
  }
  std::vector<BatchItem> items;
  if (!PlanBatch(options, items, error)) {
    fprintf(err, "carvell: %s; nothing was written\n", error.c_str());
    return 2;
  }
  // Comes before any progress or summary is set up: a worker writes result lines for the parent
  // and nothing meant for a person.
  if (options.workerCount > 0) return RunAsWorker(options, items, out);

  const auto start = std::chrono::steady_clock::now();
  Run run{options, items, out, err, Progress{err, showProgress && !options.quiet && items.size() > 1}};
  Results results;
  results.items.resize(items.size());
  results.arrived.assign(items.size(), false);
  bool complete = true;
  if (options.jobs > 1 && items.size() > 1) {
    complete = RunWorkers(run, results, argc, argv, workerProgram);
  } else {
    RunHere(run, results);
  }
  run.progress.Clear();
  // A missing library outranks every other result, and no summary is printed for it.
  if (run.noLibrary) return 2;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ShowSummary(run, seconds);
  if (!complete) {
    fprintf(err, "carvell: a worker process ended early; %zu of %zu inputs were handled\n", results.count,
            items.size());
    return 1;
  }
  // One item without a card or with an unreadable file is enough for status 1.
  return run.done == static_cast<int>(items.size()) ? 0 : 1;
}

}  // namespace carvell_tool
