#pragma once

#include <QString>
#include <vector>

namespace vantor {

// The file names that GetFileList found: positions 1..n when there are any,
// or 0..0 holding one empty text when there are none, so that a walk from 1
// to the upper bound does nothing. While it is filled (after prepare()) it
// has room for 100 names and grows by 50 whenever it is full; finish() cuts
// it to the names. A new array is the empty one, 0..0.
class FileNameArray
{
public:
    static constexpr int InitialRoom = 100;
    static constexpr int Growth = 50;

    FileNameArray();

    int lowerBound() const { return m_lowerBound; }
    int upperBound() const { return m_lowerBound + int(m_slots.size()) - 1; }
    // The name at a position from lowerBound() to upperBound(); throws a
    // Failure (9, subscript out of range) elsewhere.
    const QString &at(int position) const;
    // How often the room grew while the array was filled.
    int growths() const { return m_growths; }
    // True when the listing itself showed the name at the position to be a
    // regular file present in the folder (no further test was needed).
    bool listedAsRegularFile(int position) const;

    // Makes room for 100 names at positions 1..100, holding none yet.
    void prepare();
    // Adds a name after the last one, growing the room when it is full.
    void append(const QString &name, bool listedAsRegularFile = false);
    // Cuts the array to the names added, or to 0..0 holding "" when none.
    void finish();

private:
    std::vector<QString> m_slots; // position lowerBound() + i is m_slots[i]
    std::vector<bool> m_listedAsRegularFile;
    int m_lowerBound = 0;
    int m_count = 0;
    int m_growths = 0;
};

} // namespace vantor
