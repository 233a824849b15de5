! A hand-written job for the data-reduction engine, in the layout its users write

title   Ho2BaNiO5 at 1.5 K, twinned crystal
inpfil  ho2banio5_d10.hkl   ! the reflections
Outfil  ho2banio5
   cell 3.7640 5.7340 11.2860 90.0 90.0 90.0 ! at 1.5 K
Spgr  I m m m   ! parent group
Wave  1.26000
hkl_t 3
Transformation 1 0 0  0 1 0  0 0 1
Nfrdl
scale 2.5e-3
Powder simulation
epsil 0.0050
kvec  0.5 0.0 0.5 ! propagation vector
Domains averaged
warn 12.5
twin
# the twin law
TWIN_nam Pseudo-tetragonal twin ! by 90 degrees
TWIN_typ    2 ! matrices in the reciprocal space
twin_nam ignored, lower case
TWIN_trf  1 0 0 0 1 0 0 0 1
TWIN_mat  1 0 0 0 1 0 0 0 1
TWIN_mat  0 1 0 -1 0 0 0 0 1
TWIN_mat  0 -1 0 1 0 0 0 0 1 ! the third domain
TWIN_ubm  0.1 0.2 0.3 -0.2 0.1 0.0 0.0 0.0 0.0886
TWIN_mac  D10
TWIN_spg     I m m m
TWIN_end
