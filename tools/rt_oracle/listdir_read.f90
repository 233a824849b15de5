! Oracle for list-directed input: reads cases from standard input and prints, for each, what the
! gfortran run time reads. Driven by listdir_gen.py, which writes tests/data/rt/listdir_read.tsv.
!
! A case on standard input:   C <kind> <count>     kind: i k r d l a c z (arrays of count items)
!                                                   or a mixed list: m1 (i r a l), m2 (a i), m3 (r i r), m4 (l a)
!                             R<text of one record> (one line per record, as many as the case has)
!                             E
! Printed per case (one line): <iostat of the file read> <values...> | <next record, <eof>, or - after a failed read>
!                              | <iostat of the internal read of record 1> <values...>
! Integers as I0, reals as their bit patterns in hexadecimal, logicals T/F, texts in brackets.
program listdir_read
  implicit none
  character(len=400) :: line, recs(10)
  integer :: lens(10), nrec, n, ios, ln, j
  character(len=2) :: kd
  integer :: ia(20)
  integer(8) :: ka(20)
  real :: ra(20)
  double precision :: da(20)
  logical :: la(20)
  character(len=8) :: aa(20)
  complex :: ca(20)
  complex(8) :: za(20)
  character(len=4000) :: out
  integer, parameter :: u = 11

  do
    read (*, '(a)', iostat=ios) line
    if (ios /= 0) exit
    if (line(1:1) /= 'C') cycle
    read (line(3:), *) kd, n
    nrec = 0
    do
      read (*, '(a)', size=ln, advance='no', iostat=ios) line
      if (line(1:1) == 'E') exit
      nrec = nrec + 1
      recs(nrec) = line(2:)
      lens(nrec) = ln - 1
    end do
    open (u, status='scratch', form='formatted')
    do j = 1, nrec
      if (lens(j) > 0) then
        write (u, '(a)') recs(j)(1:lens(j))
      else
        write (u, '(a)') ''
      end if
    end do
    rewind (u)
    call init()
    call do_read(.false.)
    out = trim(int_text(ios)) // ' ' // trim(values())
    j = ios
    read (u, '(a)', iostat=ios, size=ln, advance='no') line
    if (j /= 0) then
      out = trim(out) // ' | -'
    else if (ios == -1) then
      out = trim(out) // ' | <eof>'
    else
      out = trim(out) // ' | [' // line(1:ln) // ']'
    end if
    close (u)
    if (nrec == 1) then
      call init()
      call do_read(.true.)
      out = trim(out) // ' | ' // trim(int_text(ios)) // ' ' // trim(values())
    else
      out = trim(out) // ' | -'
    end if
    write (*, '(a)') trim(out)
  end do

contains

  subroutine init()
    integer :: i
    do i = 1, 20
      ia(i) = -777
      ka(i) = -777
      ra(i) = -777.0
      da(i) = -777d0
      la(i) = mod(i, 2) == 0
      aa(i) = '########'
      ca(i) = (-777.0, -777.0)
      za(i) = (-777d0, -777d0)
    end do
  end subroutine

  subroutine do_read(internal)
    logical, intent(in) :: internal
    integer :: i
    character(len=400) :: r
    if (internal) then
      r = recs(1)
      select case (kd)
      case ('i'); read (r(1:max(lens(1),0)), *, iostat=ios) (ia(i), i=1,n)
      case ('k'); read (r(1:max(lens(1),0)), *, iostat=ios) (ka(i), i=1,n)
      case ('r'); read (r(1:max(lens(1),0)), *, iostat=ios) (ra(i), i=1,n)
      case ('d'); read (r(1:max(lens(1),0)), *, iostat=ios) (da(i), i=1,n)
      case ('l'); read (r(1:max(lens(1),0)), *, iostat=ios) (la(i), i=1,n)
      case ('a'); read (r(1:max(lens(1),0)), *, iostat=ios) (aa(i), i=1,n)
      case ('c'); read (r(1:max(lens(1),0)), *, iostat=ios) (ca(i), i=1,n)
      case ('z'); read (r(1:max(lens(1),0)), *, iostat=ios) (za(i), i=1,n)
      case ('m1'); read (r(1:max(lens(1),0)), *, iostat=ios) ia(1), ra(1), aa(1), la(1)
      case ('m2'); read (r(1:max(lens(1),0)), *, iostat=ios) aa(1), ia(1)
      case ('m3'); read (r(1:max(lens(1),0)), *, iostat=ios) ra(1), ia(1), ra(2)
      case ('m4'); read (r(1:max(lens(1),0)), *, iostat=ios) la(1), aa(1)
      end select
    else
      select case (kd)
      case ('i'); read (u, *, iostat=ios) (ia(i), i=1,n)
      case ('k'); read (u, *, iostat=ios) (ka(i), i=1,n)
      case ('r'); read (u, *, iostat=ios) (ra(i), i=1,n)
      case ('d'); read (u, *, iostat=ios) (da(i), i=1,n)
      case ('l'); read (u, *, iostat=ios) (la(i), i=1,n)
      case ('a'); read (u, *, iostat=ios) (aa(i), i=1,n)
      case ('c'); read (u, *, iostat=ios) (ca(i), i=1,n)
      case ('z'); read (u, *, iostat=ios) (za(i), i=1,n)
      case ('m1'); read (u, *, iostat=ios) ia(1), ra(1), aa(1), la(1)
      case ('m2'); read (u, *, iostat=ios) aa(1), ia(1)
      case ('m3'); read (u, *, iostat=ios) ra(1), ia(1), ra(2)
      case ('m4'); read (u, *, iostat=ios) la(1), aa(1)
      end select
    end if
  end subroutine

  function int_text(v) result(s)
    integer, intent(in) :: v
    character(len=24) :: s
    write (s, '(i0)') v
  end function

  function rbits(x) result(s)
    real, intent(in) :: x
    character(len=8) :: s
    write (s, '(z8.8)') transfer(x, 0)
  end function

  function dbits(x) result(s)
    double precision, intent(in) :: x
    character(len=16) :: s
    write (s, '(z16.16)') transfer(x, 0_8)
  end function

  function values() result(s)
    character(len=3000) :: s
    character(len=40) :: w
    integer :: i
    s = ''
    select case (kd)
    case ('i')
      do i = 1, n; write (w, '(i0)') ia(i); s = trim(s) // ' ' // w; end do
    case ('k')
      do i = 1, n; write (w, '(i0)') ka(i); s = trim(s) // ' ' // w; end do
    case ('r')
      do i = 1, n; s = trim(s) // ' ' // rbits(ra(i)); end do
    case ('d')
      do i = 1, n; s = trim(s) // ' ' // dbits(da(i)); end do
    case ('l')
      do i = 1, n; s = trim(s) // ' ' // merge('T', 'F', la(i)); end do
    case ('a')
      do i = 1, n; s = trim(s) // ' [' // aa(i) // ']'; end do
    case ('c')
      do i = 1, n; s = trim(s) // ' ' // rbits(real(ca(i))) // ',' // rbits(aimag(ca(i))); end do
    case ('z')
      do i = 1, n; s = trim(s) // ' ' // dbits(real(za(i))) // ',' // dbits(aimag(za(i))); end do
    case ('m1')
      write (w, '(i0)') ia(1)
      s = trim(w) // ' ' // rbits(ra(1)) // ' [' // aa(1) // '] ' // merge('T', 'F', la(1))
    case ('m2')
      write (w, '(i0)') ia(1)
      s = '[' // aa(1) // '] ' // trim(w)
    case ('m3')
      write (w, '(i0)') ia(1)
      s = rbits(ra(1)) // ' ' // trim(w) // ' ' // rbits(ra(2))
    case ('m4')
      s = merge('T', 'F', la(1)) // ' [' // aa(1) // ']'
    end select
    s = adjustl(s)
  end function

end program listdir_read
