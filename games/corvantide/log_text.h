#pragma once

#include <string>

// A log message whose text is made only when a log slot prints it: the game's hot paths
// (a kill, a coin drop) log lines that the usual log level hides, and formatting them
// anyway cost more than the rest of the call. Pass a temporary straight to ZDebug::Log.
namespace Corvantide {

template <class Make>
struct LogText {
    Make make;
    std::string toString() const { return make(); }
};
template <class Make>
LogText(Make) -> LogText<Make>;

}  // namespace Corvantide
