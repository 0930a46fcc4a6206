// keypad-replay: runs key tokens through one fresh engine and prints, for
// each key, the token, the readout and the memory text, TAB-separated, with
// "warning: <message>" or "refused" after them when the key did so. Tokens
// come from the arguments, or from standard input when there are none.
#include "engine/keypad_engine.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The replay's warning service: keeps the message of the warning a key
// shows, which goes on that key's output line.
class WarningReport final : public calc::WarningService {
public:
    void ShowWarning(std::string_view message, std::string_view) override { last = message; }
    std::string last;
};

class Replay {
public:
    Replay() : engine_(numbers_, warnings_) {}

    // Returns false on an unknown token, after saying so on stderr.
    bool Key(const std::string& token, std::size_t position)
    {
        const auto key = calc::KeyFromToken(token);
        if (!key) {
            std::cerr << "keypad-replay: unknown key '" << token << "' at position " << position << " (keys:";
            for (const std::string_view known : calc::kKeyTokens)
                std::cerr << ' ' << known;
            std::cerr << ")\n";
            return false;
        }
        const auto outcome = engine_.Press(*key);
        std::cout << token << '\t' << engine_.ReadoutText() << '\t' << engine_.MemoryText();
        if (outcome == calc::KeyOutcome::Warned)
            std::cout << "\twarning: " << warnings_.last;
        else if (outcome == calc::KeyOutcome::Refused)
            std::cout << "\trefused";
        std::cout << '\n';
        return true;
    }

private:
    calc::NumberText numbers_;
    WarningReport warnings_;
    calc::KeypadEngine engine_;
};

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    Replay replay;
    std::size_t position = 0;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            if (!replay.Key(argv[i], ++position))
                return 2;
        }
    } else {
        std::string token;
        while (std::cin >> token) {
            if (!replay.Key(token, ++position))
                return 2;
        }
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
