// scripts/cluster's arguments and its stop: refusals before anything is made, and a stop that
// ends the processes its state file names only when they are its own, then removes its folder.
// Starting a whole cluster needs PostgreSQL and HAProxy and is left to scripts/cluster-e2e.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

extern char** environ;

namespace mirvella {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
    int code = -1;
    std::string out;
};

class ClusterScriptTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path stateFile = dir.path / "state" / "cluster.state";
    fs::path tmp = dir.path / "tmp";
    fs::path build = dir.path / "build";

    void SetUp() override { fs::create_directories(tmp); }

    // The script with `args`, its state file, temporary folder and build folder all inside
    // this test's folder; stdout and stderr together.
    ScriptRun Cluster(const std::string& args)
    {
        const fs::path out = dir.path / "out";
        const std::string command = "CLUSTER_STATE='" + stateFile.string() + "' TMPDIR='"
            + tmp.string() + "' BUILD_DIR='" + build.string()
            + "' '" MIRVELLA_SOURCE_DIR "/scripts/cluster' " + args + " < /dev/null > '"
            + out.string() + "' 2>&1";
        int status = std::system(command.c_str());
        ScriptRun run;
        if (WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        run.out = tool::Slurp(out);
        return run;
    }

    bool MadeNothing() const { return !fs::exists(stateFile) && fs::is_empty(tmp); }
};

TEST_F(ClusterScriptTest, HelpPrintsTheUsageAndMakesNothing)
{
    ScriptRun run = Cluster("--help");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("usage: ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("scripts/cluster stop"), std::string::npos) << run.out;
    EXPECT_TRUE(MadeNothing());
    EXPECT_FALSE(fs::exists(build));
}

// The scripts that run whole sites answer --help and refuse unknown arguments before they
// build, install or start anything.
class SiteScriptTest : public ClusterScriptTest, public ::testing::WithParamInterface<const char*> {
protected:
    ScriptRun Script(const std::string& args)
    {
        const fs::path out = dir.path / "out";
        const std::string command = "CLUSTER_STATE='" + stateFile.string() + "' TMPDIR='"
            + tmp.string() + "' BUILD_DIR='" + build.string() + "' '" MIRVELLA_SOURCE_DIR "/"
            + GetParam() + "' " + args + " < /dev/null > '" + out.string() + "' 2>&1";
        int status = std::system(command.c_str());
        ScriptRun run;
        if (WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        run.out = tool::Slurp(out);
        return run;
    }
};

TEST_P(SiteScriptTest, HelpPrintsTheUsageAndMakesNothing)
{
    ScriptRun run = Script("--help");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.rfind("usage: ", 0), 0u) << run.out;
    EXPECT_TRUE(MadeNothing());
    EXPECT_FALSE(fs::exists(build));
}

TEST_P(SiteScriptTest, AnUnknownArgumentIsRefusedBeforeAnythingIsMade)
{
    ScriptRun run = Script("--fast");
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_NE(run.out.find("unknown argument \"--fast\""), std::string::npos) << run.out;
    EXPECT_TRUE(MadeNothing());
    EXPECT_FALSE(fs::exists(build));
}

INSTANTIATE_TEST_SUITE_P(ClusterScript, SiteScriptTest,
    ::testing::Values("scripts/cluster-faults", "scripts/bench-cluster", "scripts/cluster-e2e"),
    [](const auto& info) {
        std::string name = fs::path(info.param).filename().string();
        std::erase(name, '-');
        return name;
    });

struct RefusalCase {
    const char* name;
    const char* args;
    int code;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.args;
}

class ClusterRefusalTest : public ClusterScriptTest,
                           public ::testing::WithParamInterface<RefusalCase> { };

const RefusalCase kRefusals[] = {
    {"NoCommand", "", 2, "usage: "},
    {"UnknownCommand", "begin", 2, "unknown command \"begin\""},
    {"UnknownStartArgument", "start --nodes 3", 2, "unknown argument \"--nodes\""},
    {"ValueMissing", "start --instances", 1, "--instances needs a value"},
    {"NoInstances", "start --instances 0", 1, "--instances takes 1 to 9"},
    {"OnePastTheMostInstances", "start --instances 10", 1, "--instances takes 1 to 9"},
    {"InstancesNotANumber", "start --instances three", 1, "--instances takes 1 to 9"},
    {"UnknownStorage", "start --storage mysql", 1, "--storage is postgresql or sqlite"},
    {"SqliteForTwoInstances", "start --storage sqlite --instances 2", 1,
        "SQLite serves one instance"},
    {"NoProxyThreads", "start --proxy-threads 0", 1, "--proxy-threads takes 1 to 99"},
    {"UnknownProxyTls", "start --proxy-tls both", 1, "--proxy-tls is end or pass"},
    {"StopWithArguments", "stop now", 1, "stop takes no arguments"},
    {"StatusWithNothingStarted", "status", 1, "nothing started"},
    {"KillWithNothingStarted", "kill-instance 1", 1, "nothing started"},
    // The server is looked for only once the arguments are sound.
    {"NoServerBuilt", "start --instances 1", 1, "no server at "},
};

TEST_P(ClusterRefusalTest, RefusesBeforeMakingAnything)
{
    ScriptRun run = Cluster(GetParam().args);
    EXPECT_EQ(run.code, GetParam().code) << run.out;
    EXPECT_NE(run.out.find(GetParam().message), std::string::npos) << run.out;
    EXPECT_TRUE(MadeNothing());
}

INSTANTIATE_TEST_SUITE_P(ClusterScript, ClusterRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const auto& info) { return std::string(info.param.name); });

// Three instances pinned to N cores each need 3 N cores of those this process may use.
TEST_F(ClusterScriptTest, PinningOnePastTheMachinesCoresIsRefused)
{
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
    const int perInstance = CPU_COUNT(&set) / 3 + 1;
    ScriptRun run = Cluster("start --instances 3 --pin-cores " + std::to_string(perInstance));
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("--pin-cores takes 0 to"), std::string::npos) << run.out;
    EXPECT_TRUE(MadeNothing());
}

TEST_F(ClusterScriptTest, StopWithNothingStartedSaysSoAndSucceeds)
{
    ScriptRun run = Cluster("stop");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("nothing started"), std::string::npos) << run.out;
    EXPECT_TRUE(MadeNothing());
}

// A child that waits on a pipe for ever (a shell's builtin read, so no grandchild), with
// `words` on its command line.
class Sleeper {
public:
    explicit Sleeper(const std::vector<std::string>& words)
    {
        if (::pipe(pipe_) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipe_[1]);
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (const auto& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_[0]);
    }
    ~Sleeper()
    {
        if (pid > 0 && !Reaped()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(pipe_[1]);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    // Whether it has ended (reaping it if so), without waiting.
    bool Reaped()
    {
        if (reaped_)
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            reaped_ = true;
            endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return reaped_;
    }

    pid_t pid = -1;
    int endSignal = 0;

private:
    int pipe_[2] = {-1, -1};
    bool reaped_ = false;
};

TEST_F(ClusterScriptTest, StopEndsOnlyItsOwnProcessesAndRemovesItsFolder)
{
    const fs::path work = tmp / "mirvella-cluster.abc123";
    fs::create_directories(work / "instance1");
    // The cluster's own instance names its folder on its command line; a process the system
    // gave a recorded pid to since does not.
    Sleeper own({"sh", "-c", "read line", (work / "instance1").string()});
    Sleeper stranger({"sh", "-c", "read line", "unrelated"});
    ASSERT_GT(own.pid, 0);
    ASSERT_GT(stranger.pid, 0);
    fs::create_directories(stateFile.parent_path());
    std::ofstream(stateFile) << "work=" << work.string() << "\ninstances=2\nstorage=sqlite\n"
                             << "instance1_pid=" << own.pid << "\ninstance2_pid=" << stranger.pid
                             << "\nproxy_pid=not-a-pid\n";

    ScriptRun run = Cluster("stop");

    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("stopped"), std::string::npos) << run.out;
    // The stop waits until what it ended is gone, so the instance has ended by now.
    int status = 0;
    ASSERT_EQ(::waitpid(own.pid, &status, WNOHANG), own.pid) << "the instance is still running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(stranger.Reaped()) << "a process the cluster did not start was ended";
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(stateFile));
    own.pid = -1; // reaped above
}

TEST_F(ClusterScriptTest, StopLeavesAFolderItDidNotMake)
{
    const fs::path elsewhere = dir.path / "operator-data";
    fs::create_directories(elsewhere);
    fs::create_directories(stateFile.parent_path());
    std::ofstream(stateFile) << "work=" << elsewhere.string() << "\ninstances=1\n";

    ScriptRun run = Cluster("stop");

    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_FALSE(fs::exists(stateFile));
}

} // namespace
} // namespace mirvella
