#pragma once

// What assistive technology says about the components whose look alone tells what they are.
namespace AccessibleTexts {

extern const char BannerName[];
extern const char BannerDescription[];
extern const char LogoName[]; // followed by the maker web address
extern const char LogoDescription[];
extern const char WiringName[];
extern const char WiringDescription[];
extern const char SerialWiringName[];
extern const char SerialWiringDescription[];
extern const char BoardWiringName[];
extern const char BoardWiringDescription[];
extern const char DelayCountDescription[];
extern const char HelpLineName[];
extern const char ReadProgressName[];

} // namespace AccessibleTexts
