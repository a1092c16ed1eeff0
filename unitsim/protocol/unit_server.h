// The simulated unit's transport: serves the still-image stand-in's wire
// protocol (platform/stillimage_wire.h) on the unit socket of its device
// character, and the operator's control commands on a control socket and,
// optionally, a text stream such as standard input. One thread, one poll
// loop; every frame is handed to the SimulatedUnit as it arrives, and its
// answer leaves as the answer's timing says: at once, late (kept in order
// behind the answers before it, the loop waking when one is due), never,
// or half of it, after which that connection answers nothing more.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "protocol/simulated_unit.h"

namespace unitsim {

class UnitServer {
 public:
  explicit UnitServer(SimulatedUnit& unit) : unit_(unit) {}
  ~UnitServer();
  UnitServer(const UnitServer&) = delete;
  UnitServer& operator=(const UnitServer&) = delete;

  // Prepares the runtime folder and listens under the device character.
  // False, with the reason in *error, when the folder is unsafe, another
  // unit already answers under that character, or a socket cannot be made.
  bool Start(char deviceCharacter, std::string* error);

  // Reads control commands from this descriptor too, and writes their
  // answers to replyFd (for standard input and output). The end of the
  // stream just stops reading it.
  void AddCommandStream(int inputFd, int replyFd);

  // A descriptor whose readiness ends Serve() (a signalfd for SIGTERM).
  void AddStopDescriptor(int fd) { stopFd_ = fd; }

  // Serves until a quit command or Stop(). Returns at once when not started.
  void Serve();
  // Ends Serve() from another thread or a signal handler.
  void Stop();

  const std::string& UnitSocketPath() const { return unitSocketPath_; }
  const std::string& ControlSocketPath() const { return controlSocketPath_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct LateAnswer {
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
  };
  struct Connection {
    int fd = -1;
    bool control = false;  // control commands, not the wire protocol
    SessionId session = kNoSession;
    bool opened = false;  // OPEN has been answered
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;
    std::size_t outputSent = 0;
    std::deque<LateAnswer> late;  // in the order they were answered
    bool silenced = false;        // half an answer went out: nothing more will
  };

  // Queues one answer frame (header and payload) as its timing says.
  static void Answer(Connection& connection, std::vector<std::uint8_t> frame, const AnswerTiming& timing);
  // Moves the late answers that are due to their connections' output;
  // returns the milliseconds until the next one is due, or -1 for none.
  int ReleaseDueAnswers();

  bool Listen(const std::string& path, int* fd, std::string* error);
  void Accept(int listenFd, bool control);
  bool ReadFrom(Connection& connection);  // false: drop the connection
  bool WriteTo(Connection& connection);   // false: drop the connection
  bool HandleFrames(Connection& connection);
  bool HandleLines(Connection& connection);
  void HandleCommandStream();
  void Drop(Connection& connection);
  void CloseAll();

  SimulatedUnit& unit_;
  int unitListenFd_ = -1;
  int controlListenFd_ = -1;
  int wakeReadFd_ = -1;
  int wakeWriteFd_ = -1;
  int commandInputFd_ = -1;
  int stopFd_ = -1;
  int commandReplyFd_ = -1;
  std::string commandInput_;
  std::string unitSocketPath_;
  std::string controlSocketPath_;
  std::vector<Connection> connections_;
  bool quit_ = false;
};

// Sends one control command to the unit running under deviceCharacter and
// returns its answer line; false, with the reason in *reply, when no unit
// answers.
bool SendControlCommand(char deviceCharacter, const std::string& command, std::string* reply);

}  // namespace unitsim
