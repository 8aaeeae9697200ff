#pragma once
// The market a stock code belongs to, from the code's number: codes above 500000 are
// Shanghai's (market 1), the others Shenzhen's (market 0). TDX names its signal files by
// it and DZH's custom-data record lines start with it.
namespace lumenra::store {

inline constexpr double kMarketOneCodesAbove = 500000;

// 1 when the code's number is above 500000, else 0.
constexpr int MarketOfCodeNumber(double codeNumber) { return codeNumber > kMarketOneCodesAbove ? 1 : 0; }

}  // namespace lumenra::store
