// Look-ups in a sample of /proc/self/mountinfo: the mount point of a block
// device, the device behind a mount point, escaped blanks, bind mounts of a
// part of a file system, optional fields, damaged lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/MountInfo.h"

namespace {

const char* const kSample =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "garbage line\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "40 22 11:1 /sub/dir /srv/bound ro shared:30 - iso9660 /dev/sr1 ro\n"
    "41 22 11:0 / /media/me/MY\\040DISC\\134ONE ro,nosuid shared:31 master:2 - iso9660 /dev/sr0 ro,uid=1000\n"
    "42 22 11:1 / /mnt/second ro - udf /dev/sr1 ro\n"
    "43 22 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
    "44 43 0:50 / /mnt/usb rw - tmpfs none rw\n"
    "45 22 7:3 / /mnt/tab\\011and\\012line rw - iso9660 /dev/loop3 ro";

}  // namespace

TEST(MountInfoTest, MountPointOfADevice) {
  struct Case {
    unsigned major, minor;
    const char* want;  // nullptr: not mounted
  };
  const Case cases[] = {
      {11, 0, "/media/me/MY DISC\\ONE"},  // escapes undone
      {11, 1, "/mnt/second"},             // the bind mount of a part is not the disc's top
      {259, 2, "/"},
      {7, 3, "/mnt/tab\tand\nline"},  // last line without a line feed
      {11, 2, nullptr},
      {1, 11, nullptr},
      {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    const auto found = mountPointOf(kSample, c.major, c.minor);
    const std::string name = std::to_string(c.major) + ":" + std::to_string(c.minor);
    if (c.want) {
      ASSERT_TRUE(found.has_value()) << name;
      EXPECT_EQ(*found, c.want) << name;
    } else {
      EXPECT_FALSE(found.has_value()) << name << " gave " << *found;
    }
  }
}

TEST(MountInfoTest, DeviceMountedAtAPath) {
  const auto disc = deviceMountedAt(kSample, "/media/me/MY DISC\\ONE");
  ASSERT_TRUE(disc.has_value());
  EXPECT_EQ(disc->major, 11u);
  EXPECT_EQ(disc->minor, 0u);
  EXPECT_EQ(disc->source, "/dev/sr0");
  // The later mount over the same point is the one a path reaches.
  const auto over = deviceMountedAt(kSample, "/mnt/usb");
  ASSERT_TRUE(over.has_value());
  EXPECT_EQ(over->source, "none");
  EXPECT_FALSE(deviceMountedAt(kSample, "/media/me").has_value());
  EXPECT_FALSE(deviceMountedAt(kSample, "/media/me/MY\\040DISC\\134ONE").has_value());
  EXPECT_FALSE(deviceMountedAt("", "/").has_value());
  EXPECT_FALSE(deviceMountedAt("1 2 3:4\n", "/").has_value());
}

// The device field of a line: digits alone on both sides of the colon, at
// most nine of them; any other line is passed over.
TEST(MountInfoTest, DeviceNumberTexts) {
  struct Case {
    const char* device;
    bool read;
    unsigned major, minor;
  };
  const Case cases[] = {
      {"11:0", true, 11, 0},
      {"011:00", true, 11, 0},
      {"999999999:999999999", true, 999999999, 999999999},
      {"1000000000:0", false, 0, 0},
      {"4294967296:0", false, 0, 0},
      {"18446744073709551617:0", false, 0, 0},
      {"11:", false, 0, 0},
      {":0", false, 0, 0},
      {"11", false, 0, 0},
      {"-1:0", false, 0, 0},
      {"+1:0", false, 0, 0},
      {"1x:0", false, 0, 0},
      {"11:0:1", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("50 22 ") + c.device + " / /mnt/probe ro - iso9660 /dev/sr9 ro\n";
    const auto found = deviceMountedAt(line, "/mnt/probe");
    EXPECT_EQ(found.has_value(), c.read) << c.device;
    if (found && c.read) {
      EXPECT_EQ(found->major, c.major) << c.device;
      EXPECT_EQ(found->minor, c.minor) << c.device;
    }
  }
}
