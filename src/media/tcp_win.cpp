// NetworkCheckTCPConnection: resolve, connect to the first address that
// accepts, and close at once without sending anything.
#include "media/tcp_win.h"

#include <cstdarg>
#include <cstdio>

#include "framekit.h"

namespace fk::media {
namespace {

// The reasons of a failure go to the standard output, flushed so that they
// reach it in order whatever runtime the host writes its own output with.
__attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2))) void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// The addresses in the order the resolver gave them, each tried until one
// accepts a connection; INVALID_SOCKET when none did (reported here).
SOCKET ConnectToFirstAccepting(const ADDRINFOW* list, const TcpCalls& calls) {
  for (const ADDRINFOW* address = list; address != nullptr; address = address->ai_next) {
    const SOCKET s = calls.open(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (s == INVALID_SOCKET) {
      // An address family the system cannot open (IPv6 on a machine
      // without it, say) does not end the test while others remain.
      if (address->ai_next != nullptr) continue;
      Report("socket failed with error: %ld\n", long(WSAGetLastError()));
      return INVALID_SOCKET;
    }
    if (connect(s, address->ai_addr, int(address->ai_addrlen)) == 0) return s;
    closesocket(s);
  }
  Report("Unable to connect to server!\n");
  return INVALID_SOCKET;
}

// Everything between WSAStartup and WSACleanup.
int32_t ResolveConnectAndClose(const wchar_t* host, const wchar_t* port, const TcpCalls& calls) {
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* list = nullptr;
  const int resolved = calls.resolve(host, port, &hints, &list);
  if (resolved != 0) {
    Report("getaddrinfo failed with error: %d\n", resolved);
    return 0;
  }
  const SOCKET s = ConnectToFirstAccepting(list, calls);
  calls.release(list);
  if (s == INVALID_SOCKET) return 0;
  if (calls.shutdown(s, SD_SEND) != 0) {
    Report("shutdown failed with error: %d\n", WSAGetLastError());
    closesocket(s);
    return 0;
  }
  closesocket(s);
  return 1;
}

}  // namespace

int32_t CheckTcpConnection(const wchar_t* host, const wchar_t* port, const TcpCalls& calls) {
  WSADATA data;
  const int started = calls.startup(MAKEWORD(2, 2), &data);
  if (started != 0) {
    Report("WSAStartup failed with error: %d\n", started);
    return 0;
  }
  const int32_t connected = ResolveConnectAndClose(host, port, calls);
  WSACleanup();
  return connected;
}

}  // namespace fk::media

extern "C" FK_API int32_t NetworkCheckTCPConnection(const wchar_t* host, const wchar_t* port) {
  return fk::media::CheckTcpConnection(host, port, fk::media::TcpCalls{});
}
