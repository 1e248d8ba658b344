/*
 * Puts the reason why a port cannot be read, or is read the slower way, into words with the
 * remedy. WordsFor picks the wording for a cause and fills in the holder or reason that came with
 * it. AdviceLine then joins the parts into one line for the command line, and AdviceText lays them
 * out as the window's text with a pointer into the README. Both give an empty string for an advice
 * without a cause, so callers can test the result instead of the cause.
 */
#include "ports/port_advice.h"

#include "board_protocol.h"

#include "card/ascii_text.h"

#include <cctype>
#include <tuple>

namespace ports {

namespace {

// Titles of README sections, which AdviceText quotes to the user, so each has to match its heading
// there word for word. Some leads below quote "On Windows" and "A USB-serial board instead" by
// hand as well: a renamed heading has to be changed in both places.
const char LinuxAccess[] = "Access to the port on Linux";
const char WhichPort[] = "Which port?";
const char OnWindows[] = "On Windows";
const char SerialOnLinux[] = "A serial adapter on Linux";
const char SerialBoard[] = "A USB-serial board instead";
const char ReaderBoard[] = "A reader board (Arduino Uno or Nano)";
// Where the firmware that comes with the program is, on either system.
const char FirmwarePlace[] = "orva-board.hex, in /usr/share/orva-reader/board on Linux and in the "
                             "board folder beside orva-reader.exe on Windows";

// orva-card's lead as the window's sentences: "the name x: plug it in" is "The name x. Plug it
// in". The lead starts with a word, never a port's name, whose case counts.
std::string Sentences(std::string lead) {
    // The bounds test covers a lead that ends in ": ", where no letter follows. The cast to
    // unsigned char is needed because std::toupper is undefined for a negative char, as a byte of
    // UTF-8 may be.
    const auto capital = [&](std::size_t at) {
        if (at < lead.size()) {
            lead[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(lead[at])));
        }
    };
    capital(0);
    // Both strings are two characters long, so at still points to the same place after the
    // replacement, and the next search moves on because ". " no longer matches. "there is no COM3:
    // plug the board in" becomes "There is no COM3. Plug the board in".
    for (std::size_t at = lead.find(": "); at != std::string::npos; at = lead.find(": ", at)) {
        lead.replace(at, 2, ". ");
        capital(at + 2);
    }
    return lead;
}

// One cause in the words of both programs: orva-card's line is "lead: command, tail", the
// window's box the sentence, the command on a line of its own, and where the README tells more.
struct Words {
    // Has no full stop and no closing colon: AdviceLine adds the colon when a command follows, and
    // the stop at the very end.
    std::string lead;
    std::string command; // may be empty
    // Joined on without a space, so it brings its own punctuation. The window never shows it: what
    // it says has to be in the sentence too.
    std::string tail;    // after the command in the line
    // Ends in a colon when there is a command, which AdviceText puts on the line below, and in a
    // full stop otherwise.
    std::string sentence;
    // Null only in the empty Words, which AdviceText leaves before it reads this.
    const char* section;
};

// What reason means depends on the cause: a port's name, a USB device, an error's words, a list of
// ports or the programs running now. Whoever makes the advice has to fill it to fit the sentence
// of its case. The switch has no default, so a compiler that checks switches over enums can name a
// new Cause that has no words yet.
Words WordsFor(const PortAdvice& advice) {
    // A missing holder and an empty one are treated alike from here on.
    const std::string holder = advice.holder.value_or("");
    switch (advice.cause) {
    case Cause::None:
        break;
    case Cause::NoPortDriver:
        return {"the kernel lists no parallel port (a PC without one reads through a USB-serial "
                "board or a reader board); load its driver",
                "sudo modprobe parport_pc ppdev", "",
                "The kernel lists no parallel port. A PC that has none reads the card through a "
                "USB-serial board or a reader board; the Hardware Help tab shows their wirings. "
                "Where it has one, load its driver:",
                LinuxAccess};
    case Cause::NoParallelPort:
        return {"this PC has no parallel port: its driver finds none; read through a USB-serial "
                "board or a reader board (the README, \"A USB-serial board instead\")",
                "", "",
                "This PC has no parallel port: its driver finds none. Read the card through a "
                "USB-serial board or a reader board; the Hardware Help tab shows their wirings.",
                SerialBoard};
    case Cause::NoPortAtAddress:
        return {"no parallel port at this address: pick one the system lists", "", "",
                "The system lists no parallel port at this address. Pick one it lists.", WhichPort};
    // The -a matters: without it usermod -G would replace the user's other groups instead of
    // adding one. A session keeps the groups it began with, hence the new login.
    case Cause::NotInGroupLp:
        return {"join group lp", "sudo usermod -aG lp $USER", ", then log out and in again",
                "Join group lp, then log out and in again:", LinuxAccess};
    // The ppdev module is what makes the /dev/parport nodes, so loading it is the whole remedy.
    case Cause::NoDeviceNodes:
        return {"load the parallel-port driver", "sudo modprobe ppdev", "",
                "Load the parallel-port driver:", LinuxAccess};
    // A file capability takes effect when a program is started, so one already running does not
    // gain it.
    case Cause::NoRawIoCapability:
        return {"the program was not started with direct I/O: give it the file capability "
                "cap_sys_rawio",
                "", "",
                "The program was not started with direct I/O. Give it the file capability "
                "cap_sys_rawio.",
                LinuxAccess};
    // Lockdown refuses port access even to a program that has the capability, so this advice leads
    // to another way in rather than to more rights.
    case Cause::DirectIoImpossible:
        return {"this kernel gives no program direct I/O (lockdown, or no ioperm): use a port the "
                "kernel lists, through ppdev",
                "", "",
                "This kernel gives no program direct I/O (lockdown, or no ioperm). Use a port "
                "the kernel lists, through ppdev.",
                LinuxAccess};
    // rmmod lasts only until the module is loaded again, so the blacklist is named as the lasting
    // remedy. The window's sentence names it ahead of the command, because the command has to come
    // last there.
    case Cause::HeldByPrinterDriver:
        return {"the printer driver lp holds the port", "sudo rmmod lp",
                " (or blacklist lp to keep it unloaded)",
                "The printer driver lp holds the port. Unload it, or blacklist lp to keep it "
                "unloaded:",
                LinuxAccess};
    // The name is given as the kernel's record and not as a fact, since it is the kernel's word
    // for the holder and need not be a program's name.
    case Cause::HeldByAnotherProgram:
        if (holder.empty()) {
            return {"another program holds the port: end it, then read again", "", "",
                    "Another program holds the port. End it, then read again.", LinuxAccess};
        }
        return {"another program holds the port (the kernel records it as " + holder +
                    "): end it, then read again",
                "", "",
                "Another program holds the port (the kernel records it as " + holder +
                    "). End it, then read again.",
                LinuxAccess};
    case Cause::NoInpOut:
        return {"install the InpOut32 driver and its library (the README, \"On Windows\")", "", "",
                "Install the InpOut32 driver and its library.", OnWindows};
    case Cause::InpOutDriverNotRunning:
        return {"InpOut32 is installed but its driver does not run: Windows refuses it where "
                "Memory Integrity is on, and anti-virus programs remove it; a USB-serial adapter "
                "needs no such driver",
                "", "",
                "InpOut32 is installed, but its driver does not run: Windows refuses it where "
                "Memory Integrity is on, and anti-virus programs remove it. A USB-serial adapter "
                "needs no such driver.",
                OnWindows};
    case Cause::NoPortInstructions:
        return {"Windows refuses the port instructions: install InpOut32 (the README, \"On "
                "Windows\")",
                "", "", "Windows refuses the port instructions. Install InpOut32.", OnWindows};
    case Cause::NotInGroupDialout:
        return {"join group dialout", "sudo usermod -aG dialout $USER", ", then log in again",
                "Join group dialout, then log in again:", SerialOnLinux};
    // Two facts may come with this cause: holder, the program found to have the port open, and
    // reason, what is running now that may take such boards. Either can be missing, and the text
    // reads on without it.
    case Cause::SerialPortHeld: {
        // A program of another user, or of root, is out of this user's sight.
        const std::string who =
            holder.empty() ? ", perhaps one of another user or of root, which cannot be named"
                           : " (" + holder + ")";
        // Ends in "; " because the ModemManager clause follows in the same line. The window's
        // version below ends in a full stop instead, as a sentence of its own.
        const std::string running =
            advice.reason ? "running now: " + *advice.reason + "; " : std::string();
        return {"another program has the serial port open" + who + ": end it, then read again; " +
                    running + "ModemManager and brltty are known to take such boards",
                "sudo systemctl stop ModemManager", ", or sudo apt-get remove brltty",
                "Another program has the serial port open" + who + ". End it, then read again. " +
                    (advice.reason ? "Running now: " + *advice.reason + ". " : std::string()) +
                    "ModemManager and brltty are known to take such boards: remove brltty (sudo "
                    "apt-get remove brltty), and stop ModemManager:",
                SerialOnLinux};
    }
    case Cause::NoSerialDevice:
        return {"the serial port's device is not there: plug the adapter in again", "", "",
                "The serial port's device is not there. Plug the adapter in again.", SerialOnLinux};
    case Cause::ComPortInUse:
        return {"another program has the COM port open: close it, then read again", "", "",
                "Another program has the COM port open. Close it, then read again.", SerialBoard};
    case Cause::NoComPort:
        return {"the COM port is not there: plug the adapter in again", "", "",
                "The COM port is not there. Plug the adapter in again.", SerialBoard};
    // The reason is the port's name as text. A name of the other system's kind gets an answer of
    // its own: a user who asks for ttyUSB0 on Windows has copied a Linux example, and plugging the
    // board in would not make that name exist.
    case Cause::NoSuchSerialPort: {
        const std::string name = advice.reason.value_or("");
        // Looks for "com" anywhere and in any case, so that "\\.\COM3" counts as well as "com3".
        const bool comName = card::AsciiLower(name).find("com") != std::string::npos;
        if (ThisSystemsSerialNaming == SerialNaming::Com) {
            const std::string lead =
                comName
                    ? "there is no " + name + ": plug the board in"
                    : "the name " + name + " is a Linux port's: here a board's port is a COM port";
            return {lead + "; Device Manager shows its COM port under Ports (COM & LPT)", "", "",
                    Sentences(lead) +
                        ". Device Manager shows its COM port under Ports (COM & LPT).",
                    SerialBoard};
        }
        // For "COM3" the window's text begins "The name COM3 is a Windows port's. Here a board's
        // port is ttyUSB0 or ttyACM0; plug it in": only the colon starts a new sentence, the
        // semicolon stays.
        const std::string lead =
            comName
                ? "the name " + name +
                      " is a Windows port's: here a board's port is ttyUSB0 or ttyACM0; plug it in"
                : "no board is plugged in as " + name + ": plug it in";
        // The brltty clause is added after Sentences has run, so it keeps its small letter. In the
        // window its remedy stands in brackets, as the one command line is taken by dmesg.
        return {lead + ", then see the node the kernel gave it", "sudo dmesg | tail",
                "; brltty takes CH340 boards away as they are plugged in: sudo apt-get remove "
                "brltty",
                Sentences(lead) +
                    "; brltty takes CH340 boards away as they are plugged in (sudo apt-get remove "
                    "brltty). The node the kernel gave the board is in its log:",
                SerialOnLinux};
    }
    // The reason stands here whole, so it has to be the finished list of ports, with its commas.
    case Cause::PortNotOffered: {
        const std::string offered = advice.reason.value_or("");
        return {"it offers " + offered, "", "", "It offers " + offered + ".", WhichPort};
    }
    case Cause::ComPortFails: {
        const std::string reason = advice.reason.value_or("no reason given");
        return {"Windows does not open the COM port (" + reason +
                    "): plug the adapter in again, or see to its driver in Device Manager",
                "", "",
                "Windows does not open the COM port (" + reason +
                    "). Plug the adapter in again, or see to its driver in Device Manager.",
                SerialBoard};
    }
    // The reason, if there is one, names running programs and not an error. The line adds it after
    // "; " without a stop, which AdviceLine supplies; the window gets a full sentence with its
    // own.
    case Cause::SerialPortFails:
        // Such a service may also reset a board it probes.
        return {"the board stopped answering: plug it in again, then read again" +
                    (advice.reason
                         ? "; known to take such boards, and running now: " + *advice.reason
                         : std::string()),
                "", "",
                "The board stopped answering. Plug it in again, then read again." +
                    (advice.reason
                         ? " Known to take such boards, and running now: " + *advice.reason + "."
                         : std::string()),
                SerialBoard};
    // The line starts with the port's own name, whose capitals must stay as they are, so the
    // window's sentence is written out here and not made by Sentences.
    case Cause::ConsolePort: {
        const std::string name = advice.reason.value_or("the port");
        return {name + " is the system's console, where the kernel writes its messages and reads " +
                    "its keys: no card is read there; wire the adapter to another port",
                "", "",
                "The port " + name + " is the system's console, where the kernel writes its " +
                    "messages and reads its keys: no card is read there. Wire the adapter to " +
                    "another port.",
                SerialOnLinux};
    }
    // Differs from SerialPortHeld in what is taken: the USB device itself, not the tty. No holder
    // is named, whatever the advice holds.
    case Cause::UsbDeviceClaimed:
        return {"another program (a second reader, a USB tool) has the board's USB device: end it, "
                "then read again",
                "", "",
                "Another program (a second reader, a USB tool) has the board's USB device. End it, "
                "then read again.",
                SerialBoard};
    // The card can still be read here: these words tell why the faster way was not taken. The
    // board has to be plugged in again because udev applies a new rule to a device when it
    // appears. The window also warns that a read takes the tty away from a program that has it
    // open.
    case Cause::NoBitBangAccess: {
        const std::string device = advice.reason.value_or("its USB device");
        return {
            "the board's chip can clock the card itself, far faster, but its USB "
            "device " +
                device +
                " is not open to you, so reads take its modem lines: the "
                "package's udev rule gives the user at the machine every FT232R's and FT-X's USB "
                "device; with it installed, plug the board in again (a read then takes the board "
                "from its serial driver while it lasts)",
            "", "",
            "The board's chip can clock the card itself, far faster, but its USB "
            "device " +
                device +
                " is not open to you, so reads take its modem lines. The "
                "package's udev rule gives the user at the machine every FT232R's and FT-X's "
                "USB device: with it installed, plug the board in again. A read then takes the "
                "board from its serial driver while it lasts, and a program that has its tty "
                "open loses it.",
            SerialOnLinux};
    }
    case Cause::NoBoardAnswer: {
        const std::string name = advice.reason.value_or("the port");
        // std::string is needed around FirmwarePlace: two character arrays cannot be added with +.
        return {"upload the reader board's firmware (" + std::string(FirmwarePlace) +
                    "), and check that the board is on " + name,
                "", "",
                "Upload the reader board's firmware (" + std::string(FirmwarePlace) +
                    "), and check that the board is on " + name + ".",
                ReaderBoard};
    }
    case Cause::BoardOtherProtocol: {
        // The reason has to read on into ", this program protocol". Without one, and with a
        // BoardProtocol of 3, say, the line begins "its firmware is of another version, this
        // program protocol 3: upload the firmware".
        const std::string board = advice.reason.value_or("its firmware is of another version");
        return {board + ", this program protocol " + std::to_string(BoardProtocol) +
                    ": upload the firmware that comes with this program (" +
                    std::string(FirmwarePlace) + ")",
                "", "",
                "The reader board's firmware is of another version: " + board +
                    ", this program protocol " + std::to_string(BoardProtocol) +
                    ". Upload the firmware that comes with this program (" +
                    std::string(FirmwarePlace) + ").",
                ReaderBoard};
    }
    // The reason opens the line in small letters; the window puts its own opening words before it,
    // so it needs no capital there.
    case Cause::BoardReadFails: {
        const std::string why = advice.reason.value_or("its answer was garbled");
        return {why + ": check the board's USB cable and the card's wires, then read again", "", "",
                "The reader board's answer failed: " + why +
                    ". Check the board's USB cable and the card's wires, then read again.",
                ReaderBoard};
    }
    }
    // Reached by Cause::None alone among the cases above: empty texts and a null section, which
    // both callers take to mean that there is nothing to say.
    return {};
}

} // namespace

// Holder and reason count too, so the same cause with another program's name is a different
// advice.
bool operator==(const PortAdvice& a, const PortAdvice& b) {
    return std::tie(a.cause, a.holder, a.reason) == std::tie(b.cause, b.holder, b.reason);
}

std::string AdviceLine(const PortAdvice& advice) {
    const Words words = WordsFor(advice);
    if (words.lead.empty()) {
        return {};
    }
    // For NotInGroupLp this gives "join group lp: sudo usermod -aG lp $USER, then log out and in
    // again."
    return words.lead + (words.command.empty() ? "" : ": " + words.command) + words.tail + ".";
}

// Gives the sentence, the command alone on its line so that it can be copied, a blank line and the
// README pointer. The readme text, say a path, goes in brackets after the pointer; when it is
// empty the brackets go too.
std::string AdviceText(const PortAdvice& advice, const std::string& readme) {
    const Words words = WordsFor(advice);
    // Has to come before the section is used: in the empty Words it is null, and adding a null
    // pointer to a std::string is undefined.
    if (words.sentence.empty()) {
        return {};
    }
    std::string text = words.sentence + "\n";
    if (!words.command.empty()) {
        text += words.command + "\n";
    }
    const std::string where = readme.empty() ? "" : " (" + readme + ")";
    return text + "\nThe README's section \"" + words.section + "\" tells more" + where + ".";
}

} // namespace ports
