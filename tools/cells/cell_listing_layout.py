# Independent layout of the cell listing (double precision, numpy): writes cell_listing_*.txt.indep
# into the folder given as argument. See tools/cells/cell_listing_README.md.
import numpy as np, sys
def cell(l, ang, frame):
    a,b,c = l; al,be,ga = np.radians(ang)
    G = np.array([[a*a, a*b*np.cos(ga), a*c*np.cos(be)],[a*b*np.cos(ga), b*b, b*c*np.cos(al)],[a*c*np.cos(be), b*c*np.cos(al), c*c]])
    GR = np.linalg.inv(G); V = np.sqrt(np.linalg.det(G))
    rl = np.sqrt(np.diag(GR))
    ra = np.degrees([np.arccos(GR[1,2]/(rl[1]*rl[2])), np.arccos(GR[0,2]/(rl[0]*rl[2])), np.arccos(GR[0,1]/(rl[0]*rl[1]))])
    if frame in ("A","a"):
        av = np.array([a,0,0]); bv = np.array([b*np.cos(ga), b*np.sin(ga), 0])
        cx = c*np.cos(be); cy = (b*c*np.cos(al)-bv[0]*cx)/bv[1]; cz = np.sqrt(c*c-cx*cx-cy*cy)
        M = np.column_stack([av,bv,[cx,cy,cz]])
        # Busing-Levy: x along a*, z along c
        BL = np.array([[rl[0], rl[1]*np.cos(np.radians(ra[2])), rl[2]*np.cos(np.radians(ra[1]))],
                       [0, rl[1]*np.sin(np.radians(ra[2])), -rl[2]*np.sin(np.radians(ra[1]))*np.cos(al)],[0,0,1/c]])
    else:
        cv = np.array([0,0,c]); bv = np.array([0,b*np.sin(al), b*np.cos(al)])
        az = a*np.cos(be); ay = (a*b*np.cos(ga)-az*bv[2])/bv[1]; ax = np.sqrt(a*a-ay*ay-az*az)
        M = np.column_stack([[ax,ay,az],bv,cv])
        BL = np.linalg.inv(M).T
    return dict(l=l, ang=ang, V=V, rl=rl, ra=ra, G=G, GR=GR, M=M, Mi=np.linalg.inv(M), BL=BL, BLi=np.linalg.inv(BL), frame=frame)
def F(x,w,d):
    s = "%*.*f" % (w,d,x)
    return s if len(s)<=w else "*"*w
def listing(c):
    L=[]
    L += ["", "        Metric information:", "        -------------------", "", " => Direct cell parameters:", ""]
    l=c['l']; an=c['ang']; rl=c['rl']; ra=c['ra']
    L.append("         a = "+F(l[0],12,4)+"      b = "+F(l[1],12,4)+"      c = "+F(l[2],12,4))
    L.append("     alpha = "+F(an[0],12,3)+"   beta = "+F(an[1],12,3)+"  gamma = "+F(an[2],12,3))
    L.append("                        Direct Cell Volume = "+F(c['V'],12,4))
    L += ["", " => Reciprocal cell parameters:", ""]
    L.append("         a*= "+F(rl[0],12,6)+"      b*= "+F(rl[1],12,6)+"      c*= "+F(rl[2],12,6))
    L.append("     alpha*= "+F(ra[0],12,3)+"   beta*= "+F(ra[1],12,3)+"  gamma*= "+F(ra[2],12,3))
    L.append("                    Reciprocal Cell Volume = "+F(1/c['V'],12,8))
    L += ["", " => Direct and Reciprocal Metric Tensors:", "", "                   GD                                       GR"]
    for i in range(3): L.append("".join(F(x,12,4) for x in c['G'][i])+" "*6+"".join(F(x,12,6) for x in c['GR'][i]))
    L.append("")
    L.append(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   " if c['frame'] in ("A","a") else " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ")
    L += ["", "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix", "              Cr_Orth_cel                               Orth_Cr_cel  "]
    for i in range(3): L.append("".join(F(x,12,4) for x in c['M'][i])+" "*6+"".join(F(x,12,6) for x in c['Mi'][i]))
    L += ["", "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix", "                BL_M                                      BL_Minv  "]
    for i in range(3): L.append("".join(F(x,12,6) for x in c['BL'][i])+" "*6+"".join(F(x,12,4) for x in c['BLi'][i]))
    return "\n".join(L)+"\n"
out = sys.argv[1]
open(out+"/cell_listing_cubic_a4.txt.indep","w").write(listing(cell((4.,4.,4.),(90.,90.,90.),"C")))
open(out+"/cell_listing_triclinic_frame_a.txt.indep","w").write(listing(cell((5.1,6.2,7.3),(80.,95.,105.),"a")))
