// Command-line options and control commands of the card reader (see
// card_commands.h).
#include "cards/card_commands.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace unitsim {
namespace {

// Turns text into card reader state by two routes that share the same parsers and limits.
// ParseCardOption gathers command-line options into a CardOptions, and ConfigureCardReader then
// applies them to the reader together, loading or drawing the card. ApplyCardCommand instead
// changes the reader directly, one line at a time, and puts an answer beginning with "ok" or
// "error:" in the reply. Numbers are checked against their range before they are narrowed, so the
// casts lose nothing.
constexpr int kMaxPictureFiles = 2;
constexpr long kMaxSideCode = 255;
constexpr long kMaxPolls = 1000;
constexpr long kMaxReplyDelayMilliseconds = 3600000;

bool ParseInteger(const std::string& text, long low, long high, long* value) {
  // strtol would leave `end` on the terminator of an empty text and pass it as 0. This check is
  // also what rejects a command whose value was left out.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" gives 8.
  const long parsed = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool ParseAngle(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // Both ends are excluded, so 45 is refused and 44.9 accepted. The range is tested in the negated
  // form because NaN fails every comparison and is thereby rejected too.
  if (*end != '\0' || !(parsed > -45.0 && parsed < 45.0)) return false;
  *value = parsed;
  return true;
}

// Reads the words "sides N", "seed N", "angle DEG" into recipe.
bool ParseSyntheticWords(std::istringstream& words, SyntheticCardRecipe* recipe, std::string* why) {
  std::string key, value;
  while (words >> key) {
    // The word "synthetic" stands alone, without a value, so "insert synthetic sides 1" means the
    // same as "insert sides 1".
    if (key == "synthetic") continue;
    if (!(words >> value)) {
      *why = key + " needs a value";
      return false;
    }
    long number = 0;
    // A known key with a bad value fails its own branch and falls to the last one, so "sides 3"
    // and an unknown key get the same message. Words not given leave the recipe's defaults, and a
    // repeated key takes its last value.
    if (key == "sides" && ParseInteger(value, 1, 2, &number)) {
      recipe->sides = static_cast<int>(number);
    } else if (key == "seed" && ParseInteger(value, 0, 0x7FFFFFFF, &number)) {
      recipe->seed = static_cast<std::uint32_t>(number);
    } else if (key == "angle" && ParseAngle(value, &recipe->angleDegrees)) {
    } else {
      *why = "bad " + key + " '" + value + "' (sides 1|2, seed N, angle -45..45)";
      return false;
    }
  }
  return true;
}

// Loads one side per file, in the order given. On failure the card may already hold the sides
// loaded before the bad file, so callers must drop it, as both do here.
bool LoadCard(const std::vector<std::string>& files, HeldCard* card, std::string* error) {
  card->sides.clear();
  for (const std::string& file : files) {
    GreyPicture picture;
    if (!LoadPictureFile(file, &picture, error)) return false;
    card->sides.push_back(std::move(picture));
  }
  card->sideCode = card->sides.size() == 1 ? 1 : 2;
  return true;
}

// Returns true for errors as well: the result says that the command was recognised, not that it
// succeeded.
bool Answer(std::string* reply, const std::string& text) {
  *reply = text;
  return true;
}

// Tells a file name from a recipe word by a slash or a dot. A name with neither, such as "front",
// is read as a recipe word.
bool IsPictureFileName(const std::string& word) {
  return word.find('/') != std::string::npos || word.find('.') != std::string::npos;
}

}  // namespace

const char kCardOptionsUsage[] =
    "card (default: a synthetic two-sided card, held at start):\n"
    "  --sides N         synthetic card with 1 or 2 sides (default 2)\n"
    "  --seed N          its seed (default 1)\n"
    "  --angle DEG       its turn in degrees, -45 to 45 (default 2.5; the back -DEG)\n"
    "  --picture FILE    a side from a BMP or PNG file (give it twice for two sides)\n"
    "  --no-card         hold no card at start (put one in with 'insert')\n"
    "  --side-code N     side code the unit reports, 0-255 (1: one picture; else two)\n"
    "  --ready-after N   status reads after a command until the ready bit (default 1)\n"
    "  --insert-reads N  status reads in each of the states 128 and 32 (default 2)\n"
    "  --reply-delay MS  how late every answer comes with late-replies (default 1000)\n"
    "  --fault NAME      switch a fault on; repeatable. Faults:\n"
    "                    never-ready status-fails empty-reply short-data zero-width\n"
    "                    zero-height huge-size unplug-mid-picture stops-replying\n"
    "                    late-replies half-reply\n"
    "card commands: insert [sides N] [seed N] [angle DEG] | insert FILE [FILE], eject,\n"
    "  side-code N, ready-after N, reply-delay MS, fault NAME on|off, card\n";

// Returns how many following arguments the option used: 0 for --no-card, 1 for an option with a
// value, and -1 for an unknown option or a missing or bad value.
int ParseCardOption(const std::string& option, const char* value, CardOptions* options) {
  if (option == "--no-card") {
    options->noCard = true;
    return 0;
  }
  if (value == nullptr) return -1;
  const std::string text = value;
  long number = 0;
  if (option == "--sides" && ParseInteger(text, 1, 2, &number)) {
    options->synthetic.sides = static_cast<int>(number);
  } else if (option == "--seed" && ParseInteger(text, 0, 0x7FFFFFFF, &number)) {
    options->synthetic.seed = static_cast<std::uint32_t>(number);
  } else if (option == "--angle" && ParseAngle(text, &options->synthetic.angleDegrees)) {
  } else if (option == "--picture" && options->pictureFiles.size() < kMaxPictureFiles) {
    options->pictureFiles.push_back(text);
  } else if (option == "--side-code" && ParseInteger(text, 0, kMaxSideCode, &number)) {
    options->sideCode = static_cast<int>(number);
  } else if (option == "--ready-after" && ParseInteger(text, 1, kMaxPolls, &number)) {
    options->settings.readyAfterPolls = static_cast<int>(number);
  } else if (option == "--insert-reads" && ParseInteger(text, 0, kMaxPolls, &number)) {
    options->settings.insertPhaseReads = static_cast<int>(number);
  } else if (option == "--reply-delay" && ParseInteger(text, 0, kMaxReplyDelayMilliseconds, &number)) {
    options->settings.replyDelayMilliseconds = static_cast<std::uint32_t>(number);
  } else if (option == "--fault") {
    UnitFault fault;
    if (!ParseFaultName(text, &fault)) return -1;
    options->faults.Set(fault, true);
  } else {
    return -1;
  }
  return 1;
}

// Settings and faults are applied before the card is loaded, so they stay changed in the reader
// even when a picture file fails and the result is false.
bool ConfigureCardReader(const CardOptions& options, CardReader* reader, std::string* error) {
  reader->Settings() = options.settings;
  reader->Faults() = options.faults;
  if (options.noCard) return true;
  HeldCard card;
  if (!options.pictureFiles.empty()) {
    if (!LoadCard(options.pictureFiles, &card, error)) return false;
  } else {
    card = MakeSyntheticCard(options.synthetic);
  }
  // A negative sideCode means that none was asked for and keeps the card's own. An override may
  // disagree with the number of sides, for instance code 1 on a card with two pictures.
  if (options.sideCode >= 0) card.sideCode = static_cast<std::uint8_t>(options.sideCode);
  reader->HoldCard(std::move(card));
  return true;
}

std::string DescribeCardReader(CardReader& reader) {
  const int polls = reader.Settings().readyAfterPolls;
  return std::string("card: ") + (reader.Held() ? DescribeCard(*reader.Held()) : "none held") + "; faults " +
         DescribeFaults(reader.Faults()) + "; ready after " + std::to_string(polls) +
         (polls == 1 ? " poll" : " polls") + "; reply delay " +
         std::to_string(reader.Settings().replyDelayMilliseconds) + " ms";
}

// Returns false, with the reply untouched, only when the first word is no card command, so that
// the caller can tell this from a card command that failed.
bool ApplyCardCommand(const std::string& line, CardReader& reader, UnitPanel& panel, std::string* reply) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "insert") {
    std::string first;
    std::istringstream peek(line);
    // A second stream looks at the word after "insert" without moving `words`, which both branches
    // still read from there. For a bare "insert" the second read fails and leaves "insert" in
    // `first`; that has no slash or dot, so a synthetic card is made.
    peek >> first >> first;
    HeldCard card;
    if (!first.empty() && IsPictureFileName(first)) {
      std::vector<std::string> files;
      std::string file;
      while (words >> file) files.push_back(file);
      std::string error;
      if (files.size() > kMaxPictureFiles)
        return Answer(reply, "error: insert takes one or two picture files");
      if (!LoadCard(files, &card, &error)) return Answer(reply, "error: " + error);
    } else {
      SyntheticCardRecipe recipe;
      std::string why;
      if (!ParseSyntheticWords(words, &recipe, &why)) return Answer(reply, "error: " + why);
      card = MakeSyntheticCard(recipe);
    }
    // The description has to be taken before the card is moved into the reader.
    const std::string description = DescribeCard(card);
    reader.InsertCard(std::move(card), panel);
    return Answer(reply, "ok inserting " + description + " (feeding, then scanning, then idle)");
  }
  if (command == "eject") {
    reader.EjectCard();
    return Answer(reply, "ok " + DescribeCardReader(reader));
  }
  if (command == "card") return Answer(reply, "ok " + DescribeCardReader(reader));

  // The numeric commands demand that `extra` is empty, so "ready-after 3 4" is an error and
  // changes nothing; for "fault" it holds the on or off.
  std::string value, extra;
  words >> value >> extra;
  long number = 0;
  if (command == "side-code") {
    if (!ParseInteger(value, 0, kMaxSideCode, &number) || !extra.empty()) {
      return Answer(reply, "error: side-code needs a value from 0 to 255");
    }
    if (!reader.Held()) return Answer(reply, "error: no card held");
    // Changes a copy and hands it back through HoldCard, so the pictures stay as they were and
    // only the side code differs.
    HeldCard card = *reader.Held();
    card.sideCode = static_cast<std::uint8_t>(number);
    reader.HoldCard(std::move(card));
    return Answer(reply, "ok " + DescribeCardReader(reader));
  }
  if (command == "ready-after") {
    if (!ParseInteger(value, 1, kMaxPolls, &number) || !extra.empty()) {
      return Answer(reply, "error: ready-after needs a count from 1 to 1000");
    }
    reader.Settings().readyAfterPolls = static_cast<int>(number);
    return Answer(reply, "ok " + DescribeCardReader(reader));
  }
  if (command == "reply-delay") {
    if (!ParseInteger(value, 0, kMaxReplyDelayMilliseconds, &number) || !extra.empty()) {
      return Answer(reply, "error: reply-delay needs milliseconds from 0 to 3600000");
    }
    reader.Settings().replyDelayMilliseconds = static_cast<std::uint32_t>(number);
    return Answer(reply, "ok " + DescribeCardReader(reader));
  }
  if (command == "fault") {
    UnitFault fault;
    if (!ParseFaultName(value, &fault) || (extra != "on" && extra != "off")) {
      return Answer(reply, "error: fault NAME on|off, NAME one of " + AllFaultNames());
    }
    reader.Faults().Set(fault, extra == "on");
    return Answer(reply, "ok " + DescribeCardReader(reader));
  }
  return false;
}

}  // namespace unitsim
