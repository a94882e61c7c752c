// The TCP connection test behind NetworkCheckTCPConnection, with the Winsock
// calls that tests stand in for to reach failures a real stack does not give.
#ifndef FK_MEDIA_TCP_WIN_H
#define FK_MEDIA_TCP_WIN_H

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>

namespace fk::media {

struct TcpCalls {
  decltype(&::WSAStartup) startup = ::WSAStartup;
  decltype(&::GetAddrInfoW) resolve = ::GetAddrInfoW;
  decltype(&::FreeAddrInfoW) release = ::FreeAddrInfoW;
  decltype(&::socket) open = ::socket;
  decltype(&::shutdown) shutdown = ::shutdown;
};

// 1 when one of the addresses of host and port accepted a connection that
// then shut down cleanly, else 0 with the reason on the standard output.
int32_t CheckTcpConnection(const wchar_t* host, const wchar_t* port, const TcpCalls& calls);

}  // namespace fk::media

#endif  // FK_MEDIA_TCP_WIN_H
