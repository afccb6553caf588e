// A folder on a FUSE file system is on a network drive when its mount is one
// of those that reach another computer, told by the mount's type in the
// mount table; statfs and the table are stood in for.
#include "platform/store/network_drive.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr long kFuse = 0x65735546;

// A computer's mounts: its disk, FUSE file systems of both kinds, a local
// one mounted inside a network one, and mount points that mountinfo writes
// escaped.
const char kMounts[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "40 22 0:50 / /mnt/share rw,nosuid,nodev,relatime shared:30 - fuse.sshfs anna@office:/shop "
    "rw,user_id=0,group_id=0\n"
    "41 22 8:17 / /media/anna/Windows rw,nosuid,nodev,relatime shared:31 - fuseblk /dev/sdb1 "
    "rw,user_id=0,group_id=0,default_permissions,allow_other,blksize=4096\n"
    "42 22 0:51 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:32 - fuse.gvfsd-fuse gvfsd-fuse "
    "rw,user_id=1000,group_id=1000\n"
    "43 22 0:52 / /home/anna/Облако rw,nosuid,nodev,relatime shared:33 master:7 - fuse.rclone yandex: "
    "rw,user_id=1000,group_id=1000\n"
    "44 22 0:53 / /mnt/my\\040disk rw,relatime - fuse.s3fs s3fs rw,user_id=0,group_id=0\n"
    "45 22 0:54 / /home/anna/Private rw,relatime - fuse.gocryptfs /home/anna/.private rw\n"
    "46 40 0:55 / /mnt/share/local rw,relatime - fuse.bindfs /srv/shop rw\n"
    "47 22 0:56 / /mnt/archive rw,relatime - fuse /dev/fuse rw\n"
    "48 22 0:57 / /mnt/tablet rw,relatime - fuse.sshfs tablet:/ rw\n"
    "49 22 8:33 / /mnt/tablet rw,relatime - fuseblk /dev/sdc1 rw\n";

struct MountCase {
  const char* folder;
  bool network;
};

void PrintTo(const MountCase& c, std::ostream* out) { *out << c.folder; }

class FuseMounts : public testing::TestWithParam<MountCase> {
 protected:
  void SetUp() override {
    setFileSystemTypeProbe([](const std::string&) -> std::optional<long> { return kFuse; });
    setMountTableProbe([] { return std::string(kMounts); });
  }
  void TearDown() override {
    setFileSystemTypeProbe({});
    setMountTableProbe({});
  }
};

TEST_P(FuseMounts, NetworkOnesAreToldFromLocalOnesByTheirType) {
  EXPECT_EQ(onNetworkDrive(GetParam().folder), GetParam().network);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FuseMounts,
    testing::Values(MountCase{"/mnt/share", true}, MountCase{"/mnt/share/shop/", true},
                    MountCase{"/mnt/shared/shop", false},             // beside the share, on the disk
                    MountCase{"/media/anna/Windows/Магазин", false},  // ntfs-3g
                    MountCase{"/run/user/1000/gvfs/smb-share:server=office,share=shop", true},
                    MountCase{"/home/anna/Облако/Магазин", true}, MountCase{"/mnt/my disk/shop", true},
                    MountCase{"/mnt/my", false}, MountCase{"/home/anna/Private/shop", false},
                    MountCase{"/mnt/share/local/shop", false},  // a local one inside the share
                    MountCase{"/mnt/archive/shop", false},      // no subtype: nothing says network
                    MountCase{"/mnt/tablet/shop", false},       // the later of two mounts at one point
                    MountCase{"/mnt/share/../archive", false}));

}  // namespace
