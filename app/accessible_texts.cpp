/*
 * Holds the fixed English wording that assistive technology gets for the window's pictures, labels
 * and read progress bar. TForm1 sets the strings on its components, short ones as names and longer
 * ones as descriptions that put a picture's content into words. They are converted with
 * QString::fromLatin1, which turns one byte into one character, so a UTF-8 sequence typed here
 * would come out as several wrong characters. The header has to be included: a const array at
 * namespace scope has internal linkage unless an extern declaration comes first, and the window's
 * unit would then not link.
 */
#include "accessible_texts.h"

namespace AccessibleTexts {

const char BannerName[] = "Orva Chip card reader, version 1.8";
const char BannerDescription[] = "Title banner of the program";
// The trailing space separates this from MakerWebAddress, which the window appends to make the
// whole name.
const char LogoName[] = "Maker's web site ";
const char LogoDescription[] = "Link: opens the maker's web site in the web browser";
const char WiringName[] = "Wiring diagram of the card reader adapter";
// Adjacent literals are joined with nothing between them, so each piece but the last ends in a
// space.
const char WiringDescription[] =
    "How the adapter connects the PC parallel port (LPT, DB-25) to the chip card's contacts. "
    "Port pin 2, data bit 0, goes to the card's RST contact. "
    "Port pin 3, data bit 1, goes to the card's CLK contact. "
    "The card's OUT contact, its data output, goes to port pin 11, BUSY, status bit 7. "
    "Port pins 18 to 25, ground, go to the card's GND contact and to the 0 V of the power "
    "supply. "
    "The card's UCC contact takes +5 V from a separate 5 V power supply, through an optional "
    "card switch. "
    "The card's RFU contact is not connected.";
const char SerialWiringName[] = "Wiring diagram of the USB-serial board adapter";
const char SerialWiringDescription[] =
    "How a USB-serial board with 5 V TTL lines (FT232R, CP2102 or CH340) connects to the chip "
    "card's contacts instead of a parallel port. "
    "The board's DTR pin, an output, goes to the card's RST contact. "
    "The board's RTS pin, an output, goes to the card's CLK contact. "
    "The card's OUT contact, its data output, goes to the board's CTS pin, an input. "
    "The board's GND pin goes to the card's GND contact and to the 0 V of the power supply. "
    "The card's UCC contact takes +5 V from a 5 V power supply, or from the board's 5V pin. "
    "The card's RFU contact is not connected. "
    "The board's lines are active low; the program minds that, so the card reads as on a "
    "parallel port. "
    "Warning: never wire a real RS-232 port, a PC's COM port or a D-sub connector, with about "
    "+12 V and -12 V, straight to the card: it destroys it.";
const char BoardWiringName[] = "Wiring diagram of the reader board adapter";
const char BoardWiringDescription[] =
    "How a 5 V Arduino Uno or Nano (an ATmega328P at 16 MHz) with the program's firmware "
    "connects to the chip card's contacts; the board clocks the card itself. "
    "The board's 5V pin goes to the card's UCC contact: the board gives the card its 5 V, and no "
    "power supply is needed. "
    "The board's pin D2, an output, goes to the card's RST contact. "
    "The board's pin D3, an output, goes to the card's CLK contact. "
    "The card's OUT contact, its data output, goes to the board's pin D4, an input with its "
    "pull-up turned on by the firmware. "
    "The board's GND pin goes to the card's GND contact. "
    "The card's RFU contact is not connected. "
    "Only a 5 V board: a 3.3 V board cannot give the card its 5 V supply and levels.";
// Set on Label6, whose visible text is a bare number that a listener could take for the credit.
const char DelayCountDescription[] =
    "Delay count of a read: the loop count of the waits that time the card's clock while a card "
    "is read, not the credit";
const char HelpLineName[] = "Help line";
const char ReadProgressName[] = "Card read progress";

} // namespace AccessibleTexts
