// SPDX-License-Identifier: GPL-3.0-or-later
// A display server's socket is taken as alive only while something listens
// on it: a socket file its server left behind, a plain file, no file and a
// path too long for a socket's address all count as dead.
#include "platform/unix_socket.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"

namespace glimmerly {
namespace {

// A socket bound at `path`, listening or not; closed with the object.
class BoundSocket {
public:
    BoundSocket(const std::string& path, bool listening) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              (!listening || ::listen(fd_, 4) == 0);
    }
    ~BoundSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

TEST(UnixSocket, AcceptsOnlyWhileSomethingListens)
{
    test::TempDir dir;
    const std::string live = dir.file("live");
    const std::string bound = dir.file("bound");
    const std::string left = dir.file("left");
    {
        const BoundSocket listening(live, true);
        const BoundSocket notListening(bound, false);
        ASSERT_TRUE(listening.ok() && notListening.ok());
        {
            const BoundSocket gone(left, true);
            ASSERT_TRUE(gone.ok());
            EXPECT_TRUE(UnixSocketAccepts(left));
        }
        EXPECT_TRUE(UnixSocketAccepts(live));
        EXPECT_FALSE(UnixSocketAccepts(bound)) << "bound, never listened on";
        EXPECT_FALSE(UnixSocketAccepts(left)) << "its server is gone, the file stays";
    }
    EXPECT_FALSE(UnixSocketAccepts(live)) << "closed";
    test::WriteBytes(dir.file("plain"), {1, 2, 3});
    EXPECT_FALSE(UnixSocketAccepts(dir.file("plain")));
    EXPECT_FALSE(UnixSocketAccepts(dir.file("missing")));
    EXPECT_FALSE(UnixSocketAccepts(""));
    EXPECT_FALSE(UnixSocketAccepts("/" + std::string(200, 'x')));
}

}  // namespace
}  // namespace glimmerly
