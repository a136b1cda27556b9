// Writes lunar_months.txt, the published month lengths and leap months of the
// lunar years 1921..2099, from the npm package lunar-javascript 1.7.7 (6tail,
// MIT licence), whose tables follow the calendar as it was published in
// China, historical corrections included.
//
//   npm install --prefix /tmp/lunar lunar-javascript@1.7.7
//   NODE_PATH=/tmp/lunar/node_modules node tools/helper_tables/lunar_months.js > tools/helper_tables/lunar_months.txt
//
// One line per year: the year, the month the leap month follows (0 for
// none) and the lengths of its months in order, the leap month in its place.
'use strict';
const { LunarYear } = require('lunar-javascript');

const lines = [
    '# Lunar years 1921..2099: year, month the leap month follows (0: none), month lengths in order.',
    '# From lunar-javascript 1.7.7 (6tail, MIT licence); regenerate with tools/helper_tables/lunar_months.js.',
];
for (let year = 1921; year <= 2099; ++year) {
    const lunarYear = LunarYear.fromYear(year);
    const lengths = lunarYear.getMonthsInYear().map((month) => month.getDayCount());
    lines.push([year, lunarYear.getLeapMonth(), ...lengths].join(' '));
}
process.stdout.write(lines.join('\n') + '\n');
