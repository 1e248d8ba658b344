#include "accessible_texts.h"

namespace AccessibleTexts {

const char BannerName[] = "Orva Chip card reader, version 1.8";
const char BannerDescription[] = "Title banner of the program";
const char LogoName[] = "Maker's web site ";
const char LogoDescription[] = "Link: opens the maker's web site in the web browser";
const char WiringName[] = "Wiring diagram of the card reader adapter";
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
const char DelayCountDescription[] =
    "Delay count: the loop count of the waits that time the card's clock while a card is read";
const char HelpLineName[] = "Help line";
const char ReadProgressName[] = "Card read progress";

} // namespace AccessibleTexts
