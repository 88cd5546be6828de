#include "ClaudeCli.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace halvane::test {

namespace {

// Any well-formed key: the mock never checks it, but the CLI remembers that
// the user approved its last 20 characters.
constexpr const char* apiKey = "sk-ant-api03-halvane-tests-00000000000000000000000000000000";

void writeJson(const std::filesystem::path& path, const nlohmann::json& json) {
    std::ofstream(path) << json.dump(2) << '\n';
}

}  // namespace

std::string ClaudeCli::program() {
    if (const char* path = std::getenv("HALVANE_CLAUDE_BIN"); path != nullptr && *path != '\0') {
        return path;
    }
    return HALVANE_CLAUDE_BIN_DEFAULT;
}

std::string ClaudeCli::unavailableReason() {
    static const std::string reason = [] {
        const std::string path = program();
        if (::access(path.c_str(), X_OK) != 0) {
            return "no Claude Code at " + path + " (scripts/install-deps installs it)";
        }
        const ChildResult version = runChild({path, "--version"});
        if (version.exitStatus != 0) {
            return path + " --version failed: " + version.standardError;
        }
        return std::string();
    }();
    return reason;
}

ClaudeCli::ClaudeCli(std::string baseUrl) : m_baseUrl(std::move(baseUrl)) {
    for (const auto& folder : {home(), configDirectory(), project(), scratch(), m_root / "tmp"}) {
        std::filesystem::create_directories(folder);
    }
    // What the terminal UI would otherwise ask on a first start: the welcome,
    // whether to use the key, whether to trust the folder.
    const std::string key = apiKey;
    writeJson(
        configDirectory() / ".claude.json",
        {{"hasCompletedOnboarding", true},
         {"customApiKeyResponses",
          {{"approved", {key.substr(key.size() - 20)}}, {"rejected", nlohmann::json::array()}}},
         {"projects", {{project().string(), {{"hasTrustDialogAccepted", true}}}}}});
    writeUserSettings(nlohmann::json::object());
}

void ClaudeCli::writeUserSettings(const nlohmann::json& settings) const {
    writeJson(configDirectory() / "settings.json", settings);
}

nlohmann::json ClaudeCli::userSettings() const {
    std::ifstream file(configDirectory() / "settings.json");
    return nlohmann::json::parse(file, nullptr, false);
}

std::map<std::string, std::optional<std::string>> ClaudeCli::environment() const {
    return {{"HOME", home().string()},
            {"CLAUDE_CONFIG_DIR", configDirectory().string()},
            {"ANTHROPIC_BASE_URL", m_baseUrl},
            {"ANTHROPIC_API_KEY", std::string(apiKey)},
            {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
            {"DISABLE_TELEMETRY", "1"},
            {"DISABLE_AUTOUPDATER", "1"},
            // Its scratch files (task output, shell snapshots) go with the rest.
            {"TMPDIR", (m_root / "tmp").string()},
            // A developer's own session must not leak in.
            {"CLAUDECODE", std::nullopt},
            {"CLAUDE_CODE_ENTRYPOINT", std::nullopt},
            {"ANTHROPIC_AUTH_TOKEN", std::nullopt},
            {"TMUX", std::nullopt},
            {"TMUX_PANE", std::nullopt}};
}

ChildResult ClaudeCli::print(const std::string& prompt, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit) const {
    std::vector<std::string> argv = {program(), "-p", prompt, "--output-format", "json"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.environment = environment();
    options.workingDirectory = project().string();
    options.limit = limit;
    return runChild(argv, options);
}

}  // namespace halvane::test
