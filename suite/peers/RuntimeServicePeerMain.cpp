// RuntimeServicePeer.exe [port] [status]: a runtime-service stand-in on 127.0.0.1
// for manual runs. Answers every command with the status (hexadecimal, default 0)
// and prints each command it receives. Ends when Enter is pressed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outside/RuntimeService.h"
#include "suite/peers/RuntimeServicePeer.h"

namespace {

// Polls the peer from its own thread and prints each request that the peer has recorded, until
// main sets m_done.
class Printer {
public:
    explicit Printer(RuntimeServicePeer& peer) : m_peer(peer) {}
    static DWORD WINAPI Thread(LPVOID self)
    {
        static_cast<Printer*>(self)->Run();
        return 0;
    }
    void Run()
    {
        // The number of requests printed so far; the next wait asks for one more than this.
        size_t shown = 0;
        while (!m_done) {
            // The 200 ms limit makes the loop recheck m_done at least that often, even when no
            // request arrives.
            if (!m_peer.WaitForCount(shown + 1, 200))
                continue;
            const std::vector<ReceivedCommand> all = m_peer.Received();
            for (; shown < all.size(); ++shown) {
                const ReceivedCommand& c = all[shown];
                // The integer parameters are appended whether or not the request was parsed.
                std::string line = c.parsed ? "command " + std::to_string(c.command) : "malformed request";
                for (int32_t p : c.params)
                    line += " " + std::to_string(p);
                std::printf("%s (%u bytes)\n", line.c_str(), static_cast<unsigned>(c.size));
                std::fflush(stdout);
            }
        }
    }

private:
    RuntimeServicePeer& m_peer;

public:
    volatile bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    const unsigned long port = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kRuntimeServicePort;
    const unsigned long status = argc > 2 ? std::strtoul(argv[2], nullptr, 16) : 0;
    // A port above 65535 would not fit the uint16_t that Start takes.
    if (port > 65535) {
        std::fprintf(stderr, "usage: RuntimeServicePeer [port] [status]\n");
        return 2;
    }
    RuntimeServicePeer peer;
    peer.SetDefaultAnswer(PeerAnswer::Status(static_cast<HRESULT>(status)));
    if (!peer.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%lu (error %d)\n", port, peer.LastError());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u, answering 0x%08lX; press Enter to stop\n", peer.Port(), status);
    std::fflush(stdout);
    Printer printer(peer);
    const handles::KernelHandle thread(CreateThread(nullptr, 0, Printer::Thread, &printer, 0, nullptr));
    // Blocks until Enter is pressed or input ends.
    std::getchar();
    // The peer is stopped first. The printer then sees m_done within one 200 ms wait and returns.
    peer.Stop();
    printer.m_done = true;
    // When the printer thread could not be created, there is nothing to wait for.
    if (thread)
        WaitForSingleObject(thread.get(), INFINITE);
    return 0;
}
