// velmora-unitsim: the simulated MRK-4400 unit for the Linux stand-in of
// the still-image driver. It answers under one device character, reports
// the state code and condition flags the operator sets, can be unplugged
// and plugged in again while it runs, and holds a scanned card (a
// synthetic two-sided card unless told otherwise) whose pictures it
// delivers, with switchable faults (cards/card_commands.h).
//
//   velmora-unitsim [--device C] [--state N] [--flags N] [--unplugged] [card options]
//   velmora-unitsim [--device C] --send "COMMAND"
//   velmora-unitsim --version
//
// While it runs it reads commands from standard input (one a line: state
// N, flags N, unplug, replug, show, quit, and the card commands) and from
// its control socket, which --send writes to. SIGINT and SIGTERM end it
// cleanly.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/signalfd.h>
#include <unistd.h>

#include "cards/card_commands.h"
#include "cards/card_reader.h"
#include "protocol/control_commands.h"
#include "protocol/simulated_unit.h"
#include "protocol/unit_server.h"
#include "velmora_version.h"

namespace {

struct Options {
  char deviceCharacter = '0';
  unitsim::UnitPanel panel;
  std::string sendCommand;
  bool send = false;
  unitsim::CardOptions card;
};

const char kUsage[] =
    "usage: velmora-unitsim [--device C] [--state N] [--flags N] [--unplugged]\n"
    "       velmora-unitsim [--device C] --send COMMAND\n"
    "       velmora-unitsim --version\n"
    "  --device C    device character to answer under (default 0; the library\n"
    "                looks under 0-9 and : ; < = > ? @ A B C)\n"
    "  --state N     state code of the status reply, 0-255 (default 0, idle)\n"
    "  --flags N     condition flags byte, 0-255, e.g. 0x81 (default 0)\n"
    "  --unplugged   start unplugged\n"
    "  --send CMD    send one command to the running unit and print its answer\n"
    "commands (stdin, control socket): state N, flags N, unplug, replug, show, quit\n";

void PrintUsage() {
  std::fputs(kUsage, stderr);
  std::fputs(unitsim::kCardOptionsUsage, stderr);
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--device" && hasValue && std::strlen(argv[i + 1]) == 1) {
      options->deviceCharacter = argv[++i][0];
    } else if (option == "--state" && hasValue) {
      if (!unitsim::ParseByteValue(argv[++i], &options->panel.stateCode)) return false;
    } else if (option == "--flags" && hasValue) {
      if (!unitsim::ParseByteValue(argv[++i], &options->panel.conditionFlags)) return false;
    } else if (option == "--unplugged") {
      options->panel.pluggedIn = false;
    } else if (option == "--send" && hasValue) {
      options->send = true;
      options->sendCommand = argv[++i];
    } else {
      const int valuesTaken =
          unitsim::ParseCardOption(option, hasValue ? argv[i + 1] : nullptr, &options->card);
      if (valuesTaken < 0) return false;
      i += valuesTaken;
    }
  }
  const char c = options->deviceCharacter;
  return c != '/' && c != '\\' && c > ' ' && c < 0x7F;
}

bool IsSearchedCharacter(char c) { return c >= 0x30 && c <= 0x43; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora-unitsim %s\n", VELMORA_VERSION);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    PrintUsage();
    return 2;
  }
  if (options.send) {
    std::string reply;
    const bool answered = unitsim::SendControlCommand(options.deviceCharacter, options.sendCommand, &reply);
    std::printf("%s\n", reply.c_str());
    return answered && reply.rfind("ok", 0) == 0 ? 0 : 1;
  }
  if (!IsSearchedCharacter(options.deviceCharacter)) {
    std::fprintf(stderr, "velmora-unitsim: warning: the device library never looks under '%c'\n",
                 options.deviceCharacter);
  }

  // SIGINT and SIGTERM arrive through a descriptor the poll loop watches
  // like the operator's commands.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  unitsim::CardReader scanSource;
  std::string cardError;
  if (!unitsim::ConfigureCardReader(options.card, &scanSource, &cardError)) {
    std::fprintf(stderr, "velmora-unitsim: %s\n", cardError.c_str());
    return 1;
  }
  unitsim::SimulatedUnit unit(scanSource);
  unit.Panel() = options.panel;
  unitsim::UnitServer server(unit);
  std::string error;
  if (!server.Start(options.deviceCharacter, &error)) {
    std::fprintf(stderr, "velmora-unitsim: %s\n", error.c_str());
    return 1;
  }
  server.AddCommandStream(STDIN_FILENO, STDOUT_FILENO);
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  server.AddStopDescriptor(signalFd);

  std::printf("velmora-unitsim: unit '%c' ready at %s (%s; %s)\n", options.deviceCharacter,
              server.UnitSocketPath().c_str(), unitsim::DescribePanel(unit.Panel()).c_str(),
              unitsim::DescribeCardReader(scanSource).c_str());
  std::fflush(stdout);
  server.Serve();
  std::printf("velmora-unitsim: unit '%c' stopped\n", options.deviceCharacter);
  return 0;
}
