#pragma once
// The threads of this process by the names they carry (cut to the 15 bytes the system keeps).
#include <dirent.h>

#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

// The name Qt gives the threads of its pool.
constexpr const char* kQtPoolThreadName = "Thread (pooled)";

// How many threads of this process have a name that `counts`.
inline int CountThreads(const std::function<bool(const std::string& name)>& counts) {
  int found = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* e = readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      found += counts(name);
    }
    closedir(tasks);
  }
  return found;
}

}  // namespace testsupport
