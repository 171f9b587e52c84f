#pragma once
// The end message to the workstation: window message 1127 with both parameters 0.
//
// The workstation's window handle names a Unix datagram socket,
// ${XDG_RUNTIME_DIR or /tmp}/tiberlan-wnd-<handle>.sock; the message is one datagram of three
// little-endian uint32 values (message, wParam, lParam). The handle is only ever a number, so it
// cannot make the path point anywhere else.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tiberlan::platform {

inline constexpr std::uint32_t kEndMessage = 1127;

struct WindowMessage {
    std::uint32_t msg = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

// The folder of the window sockets: the one fixed for this process, else ${XDG_RUNTIME_DIR or
// /tmp} as the environment says now.
std::string windowSocketDir();
std::string windowSocketPath(std::uint32_t handle);
// Keeps the socket folder at `dir` whatever the environment says later (the program may give
// itself a runtime folder the workstation does not know of).
void fixWindowSocketDir(const std::string& dir);

// Posts `m` to the window `handle` without blocking. A missing listener is not an error for the
// caller (a post to a closed window is lost the same way); the result only says whether the
// datagram went out.
bool postWindowMessage(std::uint32_t handle, WindowMessage m);
inline bool postEndMessage(std::uint32_t handle) {
    return postWindowMessage(handle, WindowMessage{kEndMessage, 0, 0});
}

// Removes the window socket at `path` when it is ours and nobody listens on it any more (left
// by a workstation that was killed). True when it removed one.
bool removeStaleWindowSocket(const std::string& path);

// The receiving window: binds the socket of `handle` (owner-only) and removes it when destroyed.
class WindowMessageQueue {
  public:
    explicit WindowMessageQueue(std::uint32_t handle);
    ~WindowMessageQueue();
    WindowMessageQueue(const WindowMessageQueue&) = delete;
    WindowMessageQueue& operator=(const WindowMessageQueue&) = delete;

    bool valid() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Waits at most `timeout` for one message; datagrams of another size are dropped.
    std::optional<WindowMessage> wait(std::chrono::milliseconds timeout);

  private:
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

}  // namespace tiberlan::platform
