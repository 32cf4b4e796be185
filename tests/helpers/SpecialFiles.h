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

// Code that wrongly opens a FIFO for reading blocks until a writer comes, so a
// faulty build would hang the test program. From a given delay on, this opens
// the FIFO for writing again and again and closes it at once: a reader blocked
// in its open, or in a read, then gets the end of the file, and the test fails
// on its timing instead of hanging.
class FifoReleaser
{
public:
    FifoReleaser(const juce::File& fifo, std::chrono::milliseconds delay)
        : path(fifo.getFullPathName().toStdString()),
          worker(
              [this, delay]
              {
                  const auto start = std::chrono::steady_clock::now();
                  while (!stop.load())
                  {
                      if (std::chrono::steady_clock::now() - start >= delay)
                      {
                          // Fails without a reader (ENXIO); never blocks.
                          const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                          if (fd >= 0)
                              ::close(fd);
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              })
    {
    }

    ~FifoReleaser()
    {
        stop.store(true);
        worker.join();
    }

private:
    std::string path;
    std::atomic<bool> stop { false };
    std::thread worker;
};
