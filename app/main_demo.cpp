#include "information_options.h"
#include "run_program.h"

#include "reader/demo_card.h"
#include "reader/simulated_card.h"

// The program with a simulated card on a software port, for trying it without an adapter.
int main(int argc, char** argv) {
    InformationOptions::AnswerIfAsked(
        argc, argv,
        "The Orva Reader window with a made-up card on a simulated adapter, to try the program "
        "without an adapter or a card.");
    reader::SimulatedCard card(reader::DemoCardMemory());
    return RunProgram(argc, argv, reader::SimulatedAdapter(card), ports::OfferedPorts({}));
}
