#pragma once

// Whether the data server accepts a TCP connection at all: told apart from a server
// that answers but cannot serve, so that a pass in which every group failed is
// reported as "no connection" only when there is none.
//
// Blocking; meant for the engine thread at the end of a pass (the service's main
// thread must not wait on the network).

#include <chrono>
#include <string_view>

namespace tamrisk {

// `hostSerwera` is the `DataServer` setting: "host", "host:port", "[v6]" or
// "[v6]:port"; port 80 when none is given.
bool ProbaPolaczenia(std::string_view hostSerwera, std::chrono::milliseconds limit);

}  // namespace tamrisk
