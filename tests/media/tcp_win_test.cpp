#include "media/tcp_win.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "framekit.h"

namespace fk::media {
namespace {

// Winsock for the test's own sockets.
class WinsockTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { WSACleanup(); }
};

bool Readable(SOCKET s, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &timeout) == 1;
}

// A TCP listener on 127.0.0.1 only, on a port the system chooses.
class Listener {
 public:
  Listener() {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 4) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "listener: " << WSAGetLastError();
    port_ = std::to_wstring(ntohs(address.sin_port));
  }
  ~Listener() { closesocket(socket_); }
  const wchar_t* Port() const { return port_.c_str(); }

  // The next connection made to the listener, INVALID_SOCKET when none came.
  SOCKET Accept() { return Readable(socket_, 2000) ? accept(socket_, nullptr, nullptr) : INVALID_SOCKET; }
  bool NothingPending() { return !Readable(socket_, 0); }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  std::wstring port_;
};

// A port on 127.0.0.1 with nothing listening: bound once, then released.
std::wstring ClosedPort() {
  Listener gone;
  return gone.Port();
}

// Checks what the server side of a tested connection saw: no data, the end of
// the peer's sending at once, and then the peer's socket closed (data sent to
// a closed socket is answered with a reset).
void ExpectClosedWithoutData(SOCKET server) {
  ASSERT_NE(server, INVALID_SOCKET) << "no connection reached the listener";
  char byte = 0;
  ASSERT_TRUE(Readable(server, 2000));
  EXPECT_EQ(recv(server, &byte, 1, 0), 0) << "the peer sent data or did not end sending";
  bool reset = false;
  for (int attempt = 0; attempt < 20 && !reset; ++attempt) {
    if (send(server, "x", 1, 0) == SOCKET_ERROR ||
        (Readable(server, 100) && recv(server, &byte, 1, 0) == SOCKET_ERROR))
      reset = WSAGetLastError() == WSAECONNRESET || WSAGetLastError() == WSAECONNABORTED;
  }
  EXPECT_TRUE(reset) << "the peer's socket stayed open";
  closesocket(server);
}

struct Outcome {
  int32_t result;
  std::string printed;
};

Outcome Check(const wchar_t* host, const wchar_t* port, const TcpCalls& calls = {}) {
  testing::internal::CaptureStdout();
  const int32_t result = CheckTcpConnection(host, port, calls);
  return {result, testing::internal::GetCapturedStdout()};
}

TEST_F(WinsockTest, ConnectsThroughTheNameAndClosesWithoutSending) {
  Listener listener;
  testing::internal::CaptureStdout();
  const int32_t result = NetworkCheckTCPConnection(L"localhost", listener.Port());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(result, 1);
  ExpectClosedWithoutData(listener.Accept());
  EXPECT_TRUE(listener.NothingPending());
}

TEST_F(WinsockTest, ClosedPortIsUnreachable) {
  const std::wstring port = ClosedPort();
  const Outcome o = Check(L"127.0.0.1", port.c_str());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.printed, "Unable to connect to server!\n");
}

TEST_F(WinsockTest, UnresolvableNamesReportTheResolversError) {
  // A label longer than a name may have: no resolver has it, and no query
  // leaves the machine.
  const std::wstring unknown = std::wstring(64, L'a') + L".invalid";
  const struct {
    const wchar_t* host;
    const wchar_t* port;
  } cases[] = {{unknown.c_str(), L"80"}, {L"127.0.0.1", L"no-such-service"}, {nullptr, nullptr}};
  for (const auto& c : cases) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    const int expected = GetAddrInfoW(c.host, c.port, &hints, &list);
    ASSERT_NE(expected, 0);
    const Outcome o = Check(c.host, c.port);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.printed, "getaddrinfo failed with error: " + std::to_string(expected) + "\n");
  }
}

// Stand-ins for the calls a real stack does not fail on demand. Their state
// is the test's, reset by each test that uses them.
struct StandInState {
  std::wstring ports[2];  // the two addresses of the two-address name
  ADDRINFOW* handedOut = nullptr;
  int resolves = 0, releases = 0, opens = 0;
  unsigned failingOpens = 0;  // bit i: the socket() call i fails
} state;

// A name of two 127.0.0.1 addresses, with the ports of state.ports in order.
int WSAAPI ResolveTwoAddresses(PCWSTR, PCWSTR, const ADDRINFOW* hints, PADDRINFOW* result) {
  ++state.resolves;
  ADDRINFOW* first = nullptr;
  ADDRINFOW* second = nullptr;
  if (GetAddrInfoW(L"127.0.0.1", state.ports[0].c_str(), hints, &first) != 0 ||
      GetAddrInfoW(L"127.0.0.1", state.ports[1].c_str(), hints, &second) != 0 || first->ai_next != nullptr)
    return WSAHOST_NOT_FOUND;
  first->ai_next = second;
  *result = state.handedOut = first;
  return 0;
}

void WSAAPI ReleaseTwoAddresses(PADDRINFOW list) {
  ++state.releases;
  EXPECT_EQ(list, state.handedOut);
  ADDRINFOW* second = list->ai_next;
  list->ai_next = nullptr;
  FreeAddrInfoW(list);
  FreeAddrInfoW(second);
}

SOCKET WSAAPI OpenFailingFirst(int family, int type, int protocol) {
  if ((state.failingOpens >> state.opens++) & 1) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  return socket(family, type, protocol);
}

TcpCalls TwoAddressCalls(const std::wstring& first, const std::wstring& second, unsigned failingOpens) {
  state = StandInState{{first, second}};
  state.failingOpens = failingOpens;
  TcpCalls calls;
  calls.resolve = ResolveTwoAddresses;
  calls.release = ReleaseTwoAddresses;
  calls.open = OpenFailingFirst;
  return calls;
}

TEST_F(WinsockTest, TriesTheNextAddressWhenTheFirstRefuses) {
  Listener listener;
  const Outcome o = Check(L"two", L"0", TwoAddressCalls(ClosedPort(), listener.Port(), 0));
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.printed, "");
  EXPECT_EQ(state.opens, 2);
  EXPECT_EQ(state.releases, 1);
  ExpectClosedWithoutData(listener.Accept());
  EXPECT_TRUE(listener.NothingPending());
}

TEST_F(WinsockTest, AnAddressWithoutASocketGivesWayToTheNext) {
  Listener listener;
  const Outcome o = Check(L"two", L"0", TwoAddressCalls(listener.Port(), listener.Port(), 1));
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.printed, "");
  EXPECT_EQ(state.releases, 1);
  ExpectClosedWithoutData(listener.Accept());
  EXPECT_TRUE(listener.NothingPending());
}

TEST_F(WinsockTest, NoSocketForTheLastAddressIsReported) {
  Listener listener;
  const std::wstring closed = ClosedPort();
  // The first address refuses and the last gets no socket; then neither
  // gets one.
  const struct {
    std::wstring first;
    unsigned failingOpens;
  } cases[] = {{closed, 0b10}, {listener.Port(), 0b11}};
  for (const auto& c : cases) {
    const Outcome o = Check(L"two", L"0", TwoAddressCalls(c.first, listener.Port(), c.failingOpens));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.printed, "socket failed with error: 10047\n");
    EXPECT_EQ(state.opens, 2);
    EXPECT_EQ(state.releases, 1);
  }
  EXPECT_TRUE(listener.NothingPending());
}

TEST_F(WinsockTest, FailedShutdownIsReportedAndTheSocketClosed) {
  Listener listener;
  TcpCalls calls;
  calls.shutdown = [](SOCKET, int) -> int {
    WSASetLastError(WSAENETDOWN);
    return SOCKET_ERROR;
  };
  const Outcome o = Check(L"127.0.0.1", listener.Port(), calls);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.printed, "shutdown failed with error: 10050\n");
  ExpectClosedWithoutData(listener.Accept());
}

TEST_F(WinsockTest, FailedStartupIsReportedAndNothingElseRuns) {
  state = StandInState{};
  TcpCalls calls;
  calls.startup = [](WORD, LPWSADATA) -> int { return WSAVERNOTSUPPORTED; };
  calls.resolve = ResolveTwoAddresses;
  const Outcome o = Check(L"127.0.0.1", L"80", calls);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.printed, "WSAStartup failed with error: 10092\n");
  EXPECT_EQ(state.resolves, 0);
}

// Every path that started Winsock ends it once: after the test's own
// cleanup nothing is left started.
TEST(TcpConnection, EveryStartupIsMatchedByOneCleanup) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  {
    Listener listener;
    const std::wstring closed = ClosedPort();
    TcpCalls failingShutdown;
    failingShutdown.shutdown = [](SOCKET, int) -> int { return SOCKET_ERROR; };
    Check(L"127.0.0.1", listener.Port());
    Check(L"127.0.0.1", closed.c_str());
    Check(L"", L"no-such-service");
    Check(L"127.0.0.1", listener.Port(), failingShutdown);
    Check(L"two", L"0", TwoAddressCalls(listener.Port(), listener.Port(), 0b11));
  }
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
}  // namespace fk::media
