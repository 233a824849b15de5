! Oracle for list-directed output: reads cases from standard input, writes each with one list-directed
! WRITE to a scratch file and prints the record produced. Driven by listdir_gen.py, which writes
! tests/data/rt/listdir_write.tsv.
!
! A case:  C <kind> <count>     kind: i k r d l a c z (arrays of count items),
!                               or a mixed list: m1 (i r a l), m2 (a a i), m3 (l l a i), m4 (r d c z), m5 (a i i i)
!          V<value>             one line per item: integers in decimal, reals as their bits in hexadecimal,
!                               complex as two such bit patterns, logicals T or F, texts as they are
! Printed: one line per record written, between brackets.
program listdir_write
  implicit none
  character(len=400) :: line, recs(20)
  integer :: lens(20), n, ios, ln, j, i
  character(len=2) :: kd
  integer :: ia(20)
  integer(8) :: ka(20)
  real :: ra(20)
  double precision :: da(20)
  logical :: la(20)
  character(len=:), allocatable :: a1, a2
  complex :: ca(20)
  complex(8) :: za(20)
  integer :: b4, b4b
  integer(8) :: b8, b8b
  integer, parameter :: u = 11

  do
    read (*, '(a)', iostat=ios) line
    if (ios /= 0) exit
    if (line(1:1) /= 'C') cycle
    read (line(3:), *) kd, n
    do j = 1, n
      read (*, '(a)', size=ln, advance='no', iostat=ios) line
      recs(j) = line(2:)
      lens(j) = ln - 1
    end do
    open (u, status='scratch', form='formatted')
    select case (kd)
    case ('i')
      do j = 1, n; read (recs(j), *) ia(j); end do
      write (u, *) ia(1:n)
    case ('k')
      do j = 1, n; read (recs(j), *) ka(j); end do
      write (u, *) ka(1:n)
    case ('r')
      do j = 1, n; read (recs(j), '(z8)') b4; ra(j) = transfer(b4, 1.0); end do
      write (u, *) ra(1:n)
    case ('d')
      do j = 1, n; read (recs(j), '(z16)') b8; da(j) = transfer(b8, 1d0); end do
      write (u, *) da(1:n)
    case ('l')
      do j = 1, n; la(j) = recs(j)(1:1) == 'T'; end do
      write (u, *) la(1:n)
    case ('a')
      if (n == 1) then
        write (u, *) recs(1)(1:lens(1))
      else
        write (u, *) recs(1)(1:lens(1)), recs(2)(1:lens(2))
      end if
    case ('c')
      do j = 1, n
        read (recs(j), '(z8,1x,z8)') b4, b4b
        ca(j) = cmplx(transfer(b4, 1.0), transfer(b4b, 1.0))
      end do
      write (u, *) ca(1:n)
    case ('z')
      do j = 1, n
        read (recs(j), '(z16,1x,z16)') b8, b8b
        za(j) = cmplx(transfer(b8, 1d0), transfer(b8b, 1d0), kind=8)
      end do
      write (u, *) za(1:n)
    case ('m1')
      read (recs(1), *) ia(1)
      read (recs(2), '(z8)') b4; ra(1) = transfer(b4, 1.0)
      la(1) = recs(4)(1:1) == 'T'
      write (u, *) ia(1), ra(1), recs(3)(1:lens(3)), la(1)
    case ('m2')
      read (recs(3), *) ia(1)
      write (u, *) recs(1)(1:lens(1)), recs(2)(1:lens(2)), ia(1)
    case ('m3')
      la(1) = recs(1)(1:1) == 'T'
      la(2) = recs(2)(1:1) == 'T'
      read (recs(4), *) ia(1)
      write (u, *) la(1), la(2), recs(3)(1:lens(3)), ia(1)
    case ('m4')
      read (recs(1), '(z8)') b4; ra(1) = transfer(b4, 1.0)
      read (recs(2), '(z16)') b8; da(1) = transfer(b8, 1d0)
      read (recs(3), '(z8,1x,z8)') b4, b4b
      ca(1) = cmplx(transfer(b4, 1.0), transfer(b4b, 1.0))
      read (recs(4), '(z16,1x,z16)') b8, b8b
      za(1) = cmplx(transfer(b8, 1d0), transfer(b8b, 1d0), kind=8)
      write (u, *) ra(1), da(1), ca(1), za(1)
    case ('m5')
      do j = 2, 4; read (recs(j), *) ia(j); end do
      write (u, *) recs(1)(1:lens(1)), ia(2), ia(3), ia(4)
    end select
    rewind (u)
    do
      read (u, '(a)', size=ln, advance='no', iostat=ios) line
      if (ios == -1) exit
      write (*, '(a)') '[' // line(1:ln) // ']'
    end do
    close (u)
    write (*, '(a)') 'E'
  end do
end program listdir_write
