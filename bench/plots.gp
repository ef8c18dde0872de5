# The benchmark plots, drawn from the data files bench/report.py writes into data, as PNG
# files into out. Run by scripts/bench.sh:
#   gnuplot -e "data='DIR'; out='DIR'" bench/plots.gp
# The counts, methods and benchmark names in the titles come from plotvars.gp, written from the
# same run.
load data.'/plotvars.gp'

# Enhanced text for the powers of ten on the axis; every title is taken as it stands.
set terminal pngcairo size 720,520 font ',10' enhanced
set grid
# Inside, in the top corner the lines leave free: the y range reaches past them for it.
set key opaque box
set logscale x
set logscale y
set format x '10^{%L}'
set style data linespoints

# -- The silhouette pass against the cube code's path --
set output out.'/bench-silhouette.png'
set title 'Silhouette pass: time per polygon' noenhanced
set xlabel 'polygons'
set ylabel 'ns per polygon'
set xrange [500:2e6]
set yrange [0.1:1000]
set key top right
many = sprintf('%d threads', cores)
plot data.'/sil-old.dat' title 'cube code: '.volume.' (quads)' noenhanced lw 2, \
     data.'/sil-quads-one.dat' title pass.', 1 thread (quads)' noenhanced lw 2, \
     data.'/sil-triangles-one.dat' title pass.', 1 thread (triangles)' noenhanced lw 2, \
     data.'/sil-quads-many.dat' title pass.', '.many.' (quads)' noenhanced lw 2, \
     data.'/sil-triangles-many.dat' title pass.', '.many.' (triangles)' noenhanced lw 2

# -- The lab's frame against its mesh --
set output out.'/bench-polygons.png'
set title sprintf('The lab: frame time against polygons, %dx%d, both lights', \
    framesize, framesize) noenhanced
set ylabel 'ms per frame'
set autoscale x
set yrange [1:3000]
set key top left
plot for [m in methods] \
         data.'/polygons-'.m.'-two-pass.dat' title m.', two-pass' noenhanced lw 2, \
     for [m in methods] \
         data.'/polygons-'.m.'-two-sided.dat' title m.', two-sided' noenhanced lw 2 dt 2, \
     data.'/polygons-auto-two-pass-client.dat' \
         title 'auto, two-pass, client memory, volumes rebuilt' noenhanced lw 2 dt 3 lc 'black'

# -- The lab's frame against its pixels, and the program's --
set output out.'/bench-pixels.png'
set title sprintf('Frame time against pixels: the lab with %s, and umbrascope', pixelmesh) \
    noenhanced
set xlabel 'million pixels'
set format x '%g'
set xrange [0.05:10]
plot for [m in methods] \
         data.'/pixels-'.m.'-two-pass.dat' title pixelmesh.', '.m.', two-pass' noenhanced lw 2, \
     for [m in methods] \
         data.'/pixels-'.m.'-two-sided.dat' title pixelmesh.', '.m.', two-sided' \
         noenhanced lw 2 dt 2, \
     data.'/pixels-auto-two-pass-client.dat' \
         title pixelmesh.', auto, two-pass, client memory' noenhanced lw 2 dt 3 lc 'black', \
     data.'/pixels-umbrascope.dat' title 'umbrascope, both lights' noenhanced lw 2 lc 'red'

# -- The lab's frame rate with its volumes clamped and to infinity --
set output out.'/bench-reach.png'
set title sprintf('The lab: frame rate of auto, two-pass, %dx%d, both lights', \
    reachside, reachside) noenhanced
unset logscale x
# The cube's few hundred frames a second beside the 10^6 sphere's few: a log scale keeps both
# readable.
set logscale y
set format x '%g'
set autoscale x
set yrange [1:*]
set xlabel ''
set ylabel 'frames per second (log scale)'
set key above
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set xtics rotate by -20 noenhanced
plot data.'/reach.dat' using 2:xtic(1) title 'infinite, no cuts, no scissor (before)', \
     '' using 3 title 'infinite, cuts and scissor', \
     '' using 4 title 'clamped, cuts and scissor (the default)'
