// Memory-mapped streaming: four buffers queued, one taken and given back per new frame.
#include "platform/desktop/v4l2_camera.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace ww::desktop {
namespace {

// Streams camera frames as RGB24 through memory-mapped V4L2 buffers and hands them out as RGBA.
// Start finds the device, agrees a format, maps and queues the buffers, then turns streaming on;
// the order matters because buffer sizes follow from the format. Poll then dequeues, converts the
// newest frame and gives buffers back. An open fd_ is what marks the feed as running, and Fail
// ends in Stop, so a failed step leaves nothing mapped or open.
constexpr unsigned kBufferCount = 4;
constexpr int kMaximumNodes = 64;

// A signal can interrupt an ioctl before it has done its work, so EINTR is retried. Other errors
// return -1 with errno intact, which Poll and Fail read.
int Control(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = v4l2_ioctl(fd, request, argument);
  } while (result == -1 && errno == EINTR);
  return result;
}

// With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone, while capabilities covers
// the whole device. One webcam may have several nodes, and those that carry no video must not
// count as cameras.
bool IsCapture(const v4l2_capability& capability) {
  const std::uint32_t caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

}  // namespace

// Rows are found by stride, not width, because they may end in padding. The last row is read only
// up to width * 3 bytes, which is the size Poll checks for.
services::CameraFrame FrameFromRgb24(const std::uint8_t* rgb, int width, int height, std::size_t stride,
                                     std::uint64_t number) {
  services::CameraFrame frame{width, height, {}, number};
  frame.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint8_t* out = frame.rgba.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = rgb + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += 3) {
      *out++ = in[0];
      *out++ = in[1];
      *out++ = in[2];
      *out++ = 0xFF;
    }
  }
  return frame;
}

V4l2Camera::V4l2Camera(const core::Log& log, std::string deviceFolder)
    : log_(log), deviceFolder_(std::move(deviceFolder)) {}

V4l2Camera::~V4l2Camera() { Stop(); }

std::vector<V4l2Camera::Node> V4l2Camera::CaptureNodes() const {
  std::vector<Node> nodes;
  // Node numbers can have gaps, so a missing or unopenable node is skipped rather than ending the
  // scan.
  for (int index = 0; index < kMaximumNodes; ++index) {
    const std::string path = deviceFolder_ + "/video" + std::to_string(index);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) continue;
    v4l2_capability capability{};
    if (Control(fd, VIDIOC_QUERYCAP, &capability) == 0 && IsCapture(capability))
      nodes.push_back({path, reinterpret_cast<const char*>(capability.card)});
    v4l2_close(fd);
  }
  return nodes;
}

std::vector<services::CameraDevice> V4l2Camera::Devices() const {
  std::vector<services::CameraDevice> devices;
  // The size is read before the push, so only the second device gets true.
  for (const Node& node : CaptureNodes()) devices.push_back({node.name, devices.size() == 1});
  return devices;
}

bool V4l2Camera::Start(int device, int width, int height, int fps) {
  // Releases the earlier stream first, so the same camera can be opened again.
  Stop();
  // The index refers to a fresh scan, so it can mean another camera if one was plugged in or
  // removed since Devices was called.
  const std::vector<Node> nodes = CaptureNodes();
  if (device < 0 || device >= static_cast<int>(nodes.size())) {
    log_.Line("camera: no device " + std::to_string(device) + " (" + std::to_string(nodes.size()) +
              " found)");
    return false;
  }
  // Non-blocking mode makes an empty queue answer EAGAIN; otherwise Poll would wait for the next
  // frame.
  fd_ = v4l2_open(nodes[static_cast<std::size_t>(device)].path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd_ < 0) return Fail("cannot open " + nodes[static_cast<std::size_t>(device)].path);
  if (!Configure(width, height, fps) || !MapBuffers()) return false;
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Control(fd_, VIDIOC_STREAMON, &type) != 0) return Fail("cannot start streaming");
  log_.Line("camera: " + nodes[static_cast<std::size_t>(device)].name + " at " + std::to_string(width_) +
            "x" + std::to_string(height_));
  return true;
}

bool V4l2Camera::Configure(int width, int height, int fps) {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<std::uint32_t>(std::max(width, 1));
  format.fmt.pix.height = static_cast<std::uint32_t>(std::max(height, 1));
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  // The driver may change the requested values and still succeed, so the pixel format is checked
  // again and the size is read back.
  if (Control(fd_, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24)
    return Fail("no RGB frames from this device");
  width_ = static_cast<int>(format.fmt.pix.width);
  height_ = static_cast<int>(format.fmt.pix.height);
  if (width_ <= 0 || height_ <= 0) return Fail("the device gave an empty frame size");
  // The stride is at least one packed row: a width of 640 gives 1920 bytes even if bytesperline is
  // 0.
  stride_ = std::max<std::size_t>(format.fmt.pix.bytesperline, static_cast<std::size_t>(width_) * 3);
  v4l2_streamparm rate{};
  rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // This is the time per frame, so 30 fps becomes 1/30 of a second.
  rate.parm.capture.timeperframe = {1, static_cast<std::uint32_t>(std::max(fps, 1))};
  // A device without frame-rate control keeps its own; that is no reason to give up.
  Control(fd_, VIDIOC_S_PARM, &rate);
  return true;
}

bool V4l2Camera::MapBuffers() {
  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  // The driver may grant another number of buffers than asked, so the loop follows request.count.
  if (Control(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return Fail("no frame buffers");
  for (unsigned index = 0; index < request.count; ++index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (Control(fd_, VIDIOC_QUERYBUF, &buffer) != 0) return Fail("cannot query a frame buffer");
    void* start = v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
    if (start == MAP_FAILED) return Fail("cannot map a frame buffer");
    // Recorded before queueing, so that Stop unmaps this buffer too if the queueing fails.
    buffers_.push_back({start, buffer.length});
    if (Control(fd_, VIDIOC_QBUF, &buffer) != 0) return Fail("cannot queue a frame buffer");
  }
  return true;
}

// Takes every frame that is ready and keeps only the newest, so the view never lags behind a
// device that delivers faster than the game draws.
void V4l2Camera::Poll(double) {
  std::optional<v4l2_buffer> newest;
  while (fd_ >= 0) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Control(fd_, VIDIOC_DQBUF, &buffer) != 0) {
      if (errno != EAGAIN) Fail("the device went away");
      break;
    }
    // The older frame goes back as soon as a newer one arrives. A failed requeue has already run
    // Stop, so nothing may be touched afterwards.
    if (newest && !Requeue(*newest)) return;
    newest = buffer;
  }
  // After a failure in the loop the mappings are gone, even if a frame was taken before it.
  if (!newest || fd_ < 0) return;
  const Buffer& mapped = buffers_.at(newest->index);
  // The last row may come without its padding. For 638 x 480 with a stride of 1920, that is 1920 *
  // 479 + 1914 = 921594 bytes.
  const std::size_t needed =
      stride_ * static_cast<std::size_t>(height_ - 1) + static_cast<std::size_t>(width_) * 3;
  if (newest->bytesused >= needed && newest->bytesused <= mapped.length) {
    // Makes a new frame instead of overwriting the old one, so holders of the earlier pointer keep
    // their pixels. Short frames are skipped and the previous one stays.
    frame_ = std::make_shared<services::CameraFrame>(
        FrameFromRgb24(static_cast<const std::uint8_t*>(mapped.start), width_, height_, stride_, ++frames_));
  }
  Requeue(*newest);
}

bool V4l2Camera::Requeue(v4l2_buffer& buffer) {
  return Control(fd_, VIDIOC_QBUF, &buffer) == 0 || Fail("the device went away");
}

bool V4l2Camera::Fail(const std::string& what) {
  // Saved first, because building the log line may change errno.
  const int error = errno;
  log_.Line("camera: " + what + " (" + std::strerror(error) + ")");
  Stop();
  return false;
}

void V4l2Camera::Stop() {
  // Makes repeated calls harmless, including the destructor's after a failure. The last frame
  // stays available through Frame.
  if (fd_ < 0) return;
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // Streaming ends before the unmapping, so the device is no longer filling the buffers.
  Control(fd_, VIDIOC_STREAMOFF, &type);
  for (const Buffer& buffer : buffers_) v4l2_munmap(buffer.start, buffer.length);
  buffers_.clear();
  v4l2_close(fd_);
  fd_ = -1;
}

}  // namespace ww::desktop
