#pragma once

// Files that are not regular files, for tests of code that must not block on
// them or read them without end: FIFOs and symbolic links to devices.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a FIFO at file; false when the file system cannot hold one.
inline bool makeFifo(const juce::File& file)
{
    return ::mkfifo(file.getFullPathName().toRawUTF8(), 0644) == 0;
}

// Makes link a symbolic link to target.
inline bool makeSymbolicLink(const juce::File& link, const char* target)
{
    return ::symlink(target, link.getFullPathName().toRawUTF8()) == 0;
}

// Code that wrongly opens a FIFO for reading without O_NONBLOCK waits until a
// writer comes, so a faulty build would hang the test program. From a given
// delay on, this opens the FIFO for writing again and again and closes it at
// once: a reader waiting in its open then goes on and reads the end of the
// file. Such an open succeeds only while a reader has the FIFO open, which
// code that does not wait does for a moment right after its call, long before
// the delay has passed: a count above zero from stop() means the code waited.
// A faulty build waits out the delay at each such open.
class FifoReleaser
{
public:
    explicit FifoReleaser(const juce::File& fifo, std::chrono::milliseconds delay = std::chrono::seconds(10))
        : path(fifo.getFullPathName().toStdString()),
          worker(
              [this, delay]
              {
                  const auto start = std::chrono::steady_clock::now();
                  while (!stopping.load())
                  {
                      if (std::chrono::steady_clock::now() - start >= delay)
                      {
                          // Fails without a reader (ENXIO); never blocks.
                          const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                          if (fd >= 0)
                          {
                              released.fetch_add(1);
                              ::close(fd);
                          }
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              })
    {
    }

    ~FifoReleaser() { stop(); }

    // Stops releasing and returns how many times a reader had the FIFO open
    // when this opened it. The reader it let go may run on before the count
    // is taken, so the count is read only once the releasing has stopped.
    int stop()
    {
        stopping.store(true);
        if (worker.joinable())
            worker.join();
        return released.load();
    }

private:
    std::string path;
    std::atomic<bool> stopping { false };
    std::atomic<int> released { 0 };
    std::thread worker;
};
