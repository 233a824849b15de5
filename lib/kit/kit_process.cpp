// Programs started by the window programs (argument lists, never a shell) and the operating system's services.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace vx::kit {

using namespace detail;

int IOsCommand(std::string_view program, const std::vector<std::string>& args, int flags, double timeout_seconds) {
  Kit_State& s = S();
  const std::string prog = vx::rt::trim(program);
  if (s.record_commands) {
    s.commands.push_back({prog, args, flags});
    if (!s.run_commands) return 0;
  }
  if (prog.empty()) {
    fail(ErrStartFailed, "No program to start");
    return -1;
  }
  if (!WInitialise()) return -1;
  QStringList qargs;
  for (const std::string& a : args) qargs << QString::fromStdString(a);
  QProcess p;
  p.setProgram(QString::fromStdString(prog));
  p.setArguments(qargs);
  if ((flags & ProcHidden) != 0) {
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
  } else {
    p.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  p.setStandardInputFile(QProcess::nullDevice());
  // A window program started from here opens its main window beside this one's, not over its menu.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const std::string place = opener_place();
  if (place.empty()) env.remove(QString::fromLatin1(Opener_Place));
  else env.insert(QString::fromLatin1(Opener_Place), QString::fromStdString(place));
  p.setProcessEnvironment(env);
  if ((flags & ProcBlocked) == 0) {
    if (!p.startDetached()) {
      fail(ErrStartFailed, "Cannot start the program " + prog);
      return -1;
    }
    return 0;
  }
  p.start();
  if (!p.waitForStarted(-1)) {
    fail(ErrStartFailed, "Cannot start the program " + prog);
    return -1;
  }
  // The wait serves Qt's events here, in slices of 10 ms between looks at the program: the windows repaint from
  // their kept pictures, take new sizes and are painted again when uncovered, however long the program runs.
  // Serving them cannot run the caller's own code: what Qt reports only goes to the kit's queue, so the caller's
  // handlers are not entered from inside the wait (they may be the very handler that waits), and the resizes, close
  // requests and ticks that came meanwhile reach it afterwards in the order they came. Waiting without serving would
  // leave the windows blank or stale, and a worker thread could not paint them: the widgets belong to this thread.
  // The slice bounds both how late the program's end is seen and how long a stream of events (a drag) holds the
  // wait. What the user does to the windows and dialogs meanwhile is dropped: a command taken after the run would
  // act on files the run has changed.
  QElapsedTimer clock;
  clock.start();
  ++s.holds;
  ++s.program_waits;
  int result = 0;
  while (!p.waitForFinished(10)) {
    if (p.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (timeout_seconds > 0.0 && static_cast<double>(clock.elapsed()) > 1000.0 * timeout_seconds) {
      p.kill();
      p.waitForFinished(-1);
      result = -2;
      break;
    }
  }
  --s.holds;
  --s.program_waits;
  if (result == -2) return result;
  // Qt does not tell which signal ended a program: 128 stands for every one.
  return p.exitStatus() == QProcess::CrashExit ? 128 : p.exitCode();
}

// ---- operating system ----------------------------------------------------------------------------------------

int WInfoOpSystem(int item) {
#if defined(_WIN32)
  return item == 1 ? OsWindows : 0;
#elif defined(__APPLE__)
  return item == 1 ? OsUnix : item == 2 ? OsMac : 0;
#else
  return item == 1 ? OsUnix : item == 2 ? OsLinux : 0;
#endif
}

char IOsSeparator() { return vx::rt::path_separator(); }

namespace {
// A folder or value cut to the caller's length would name another place: the caller gets a blank text instead.
void put_whole(vx::rt::TextRef out, const std::string& v) {
  if (static_cast<int>(v.size()) > out.size()) {
    out = "";
    fail(ErrTooLong, "The value is longer than " + std::to_string(out.size()) + " characters");
    return;
  }
  out = v;
}
}  // namespace

void IOsVariable(std::string_view name, vx::rt::TextRef value) {
  int status = 0;
  put_whole(value, vx::rt::get_environment_variable(vx::rt::trim(name), status));
}

void IOsDirName(vx::rt::TextRef dir) { put_whole(dir, vx::rt::current_folder()); }

void IOsDirChange(std::string_view dir) {
  const std::string d = vx::rt::native(dir);
  if (d.empty()) return;
  if (!vx::rt::set_current_folder(d)) fail(ErrFileIo, "Cannot change to the folder " + d);
}

void IOsDirMake(std::string_view dir) {
  const std::string d = vx::rt::native(dir);
  if (d.empty() || !vx::rt::make_directory(d)) fail(ErrFileIo, "Cannot make the folder " + d);
}

bool IOsDirExists(std::string_view dir) { return vx::rt::directory_exists(dir); }

void IOsCopyFile(std::string_view from, std::string_view to) {
  if (!vx::rt::copy_file(from, to)) {
    fail(ErrFileIo, "Cannot copy " + vx::rt::native(from) + " to " + vx::rt::native(to));
  }
}

void IOsDeleteFile(std::string_view file) {
  if (!vx::rt::remove_file(file)) fail(ErrFileIo, "Cannot delete " + vx::rt::native(file));
}

void IOsDirEntries(std::string_view dir, std::string_view pattern, std::vector<std::string>& names) {
  std::string d = vx::rt::native(dir);
  if (d.empty()) d = '.';
  std::string p = vx::rt::trim(pattern);
  if (p.empty()) p = '*';
  names = vx::rt::list_folder(d, p);
}

void IOsDirCount(std::string_view dir, std::string_view pattern, int& count) {
  std::vector<std::string> names;
  IOsDirEntries(dir, pattern, names);
  count = static_cast<int>(names.size());
}

// ---- the test seam's recorder --------------------------------------------------------------------------------

namespace test {

void record_commands(bool on, bool run) {
  S().record_commands = on;
  S().run_commands = run;
  S().commands.clear();
}

const std::vector<Command_Record>& commands() { return S().commands; }

}  // namespace test
}  // namespace vx::kit
