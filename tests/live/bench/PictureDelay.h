// The delay from the simulator's clock to the screen: the simulator's
// picture log (kuv-dvrsim --picture-log) read back, the pictures the panes
// painted matched to the moments they were taken, and percentiles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace picture_delay {

// When the simulator took a picture and when it had queued it, in
// CLOCK_REALTIME microseconds.
struct PictureTimes {
    std::int64_t takenUs = 0;
    std::int64_t queuedUs = 0;
};
// (camera, picture number on the connection) -> its times.
using TakenTimes = std::map<std::pair<int, std::int64_t>, PictureTimes>;

// The pictures of the newest connection in a log of lines "CONNECTION
// CHANNEL NUMBER TAKEN QUEUED"; lines that do not read so are skipped.
inline TakenTimes ReadPictureLog(std::istream& in)
{
    std::map<int, TakenTimes> byConnection;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int connection = 0, channel = 0;
        std::int64_t number = 0;
        PictureTimes times;
        if (fields >> connection >> channel >> number >> times.takenUs >> times.queuedUs)
            byConnection[connection][{channel, number}] = times;
    }
    return byConnection.empty() ? TakenTimes() : byConnection.rbegin()->second;
}

// A paint that brought a new picture: the camera, the picture's number
// among those of its camera on the connection, when it was painted.
struct PaintedPicture {
    int channel = 0;
    std::int64_t number = 0;
    std::int64_t paintedUs = 0;
};

// The delays in milliseconds of the painted pictures the log has, in
// paint order, from taking to painting and from taking to queueing (the
// simulator's own part); the pictures not in the log are counted in
// missing.
struct Delays {
    std::vector<double> toPaint;
    std::vector<double> inSimulator;
    long missing = 0;
};

inline Delays MatchDelays(const std::vector<PaintedPicture>& painted, const TakenTimes& taken)
{
    Delays delays;
    for (const PaintedPicture& p : painted) {
        const auto found = taken.find({p.channel, p.number});
        if (found == taken.end()) {
            ++delays.missing;
            continue;
        }
        delays.toPaint.push_back(double(p.paintedUs - found->second.takenUs) / 1000.0);
        delays.inSimulator.push_back(double(found->second.queuedUs - found->second.takenUs) / 1000.0);
    }
    return delays;
}

// The nearest-rank percentile (0 < percent <= 100) of the values; 0 for
// none.
inline double Percentile(std::vector<double> values, double percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(percent / 100.0 * double(values.size()));
    const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

// The local clock's second of a CLOCK_REALTIME time in microseconds, as
// a picture's header carries it.
inline int LocalSecond(std::int64_t micros)
{
    const std::time_t seconds = std::time_t(micros / 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_sec;
}

}  // namespace picture_delay
